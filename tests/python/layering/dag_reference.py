"""The layering algorithms written plainly, pass after pass, as the
reference the engine's single-pass forms must agree with."""


def topological_layers(node_deps):
    remaining = {n: len(d) for n, d in node_deps.items()}
    dependents = {n: [] for n in node_deps}
    for n, ds in node_deps.items():
        for d in ds:
            dependents[d].append(n)
    level = [n for n in node_deps if remaining[n] == 0]
    out, layer = {}, 0
    while level:
        nxt = []
        for n in level:
            out[n] = layer
            for m in dependents[n]:
                remaining[m] -= 1
                if remaining[m] == 0:
                    nxt.append(m)
        layer += 1
        level = nxt
    return out if len(out) == len(node_deps) else None


def total_deps(node_deps, artificial):
    keys = list(node_deps) + [k for k in artificial if k not in node_deps]
    return {k: list(node_deps.get(k, [])) + list(artificial.get(k, [])) for k in keys}


def isolation_constraints(node_deps, isolated):
    if not isolated:
        return {}
    artificial = {k: [] for k in node_deps}
    while True:
        layers = topological_layers(total_deps(node_deps, artificial))
        groups = {}
        for name, layer in layers.items():
            groups.setdefault(layer, []).append(name)
        conflict = None
        for layer in sorted(groups):
            iso = [n for n in groups[layer] if n in isolated]
            other = [n for n in groups[layer] if n not in isolated]
            pair = (iso[0], other[0]) if iso and other else (iso[0], iso[1]) if len(iso) >= 2 else None
            if pair and pair[0] not in artificial[pair[1]]:
                conflict = pair
                break
        if conflict is None:
            return artificial
        artificial[conflict[1]].append(conflict[0])


def explicit_dependencies(node, dag, explicit_set, visited=None):
    visited = set() if visited is None else visited
    if node in visited:
        return set()
    visited.add(node)
    out = set()
    for d in dag.get(node, []):
        if d in explicit_set:
            out.add(d)
        else:
            out |= explicit_dependencies(d, dag, explicit_set, set(visited))
    return out


def tarjan(graph):
    nodes = list(dict.fromkeys(list(graph) + [d for ds in graph.values() for d in ds]))
    index, low, stack, on, sccs, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in graph.get(v, []):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            sccs.append(comp)

    for v in nodes:
        if v not in index:
            visit(v)
    return sccs


def hamiltonian(sub, nodes):
    start = min(nodes)

    def back(cur, path, seen):
        if len(path) == len(nodes):
            return path + [start] if start in sub.get(cur, []) else None
        for w in sub.get(cur, []):
            if w in seen:
                continue
            seen.add(w)
            path.append(w)
            found = back(w, path, seen)
            if found:
                return found
            path.pop()
            seen.discard(w)
        return None

    return back(start, [start], {start})
