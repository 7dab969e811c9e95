"""The cycles of a dependency graph by the names of their features: its
strongly connected components, and for each cyclic one a cycle through all
its names when a bounded search finds one, else a shortest cycle through its
smallest name, so that every cycle is reported."""

from velmora._engine import _core

_cycles = _core.translator.dag.cycles

tarjan_scc = _cycles.tarjan_scc
_strongconnect = _cycles._strongconnect
induced_subgraph = _cycles.induced_subgraph
find_hamiltonian_cycle = _cycles.find_hamiltonian_cycle
_hamiltonian_backtrack = _cycles._hamiltonian_backtrack
find_clean_cycles = _cycles.find_clean_cycles

__all__ = ["find_clean_cycles", "find_hamiltonian_cycle", "induced_subgraph", "tarjan_scc"]
