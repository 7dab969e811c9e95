#!/usr/bin/env python3
"""Writes the context-class tables of the AST builder from the generated parser.

Node records carry, for every rule node, the values of its context class's
element labels and accessors. Which classes exist, which labels and accessors
each declares and of which kind they are is exactly what the ANTLR tool wrote
into OlvexParser.h, so the tables are read from there at build time and can
never drift from the grammar.

Output: one C++ source defining `context_classes()`, with one entry per
generated context class (its type, its key, its labels and its accessors, in
declaration order). Accessors of tokens that return a list (a separator that
repeats) are left out: a node record has no form for them.

The header is read strictly: a member line of a context class that matches
none of the known forms stops the build, so a change of the tool's output is
noticed rather than silently dropped.

Usage: generate_context_tables.py --header OlvexParser.h --output context_classes.cpp
"""
import argparse
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

CLASS_OPEN = re.compile(r"^  class\s+(\w+Context)\s*:\s*public\s+([\w:]+)\s*\{\s*$")
CLASS_CLOSE = re.compile(r"^  \};\s*$")

# Members that matter, as the tool declares them.
RULE_LABEL = re.compile(r"^(?:OlvexParser::)?(\w+Context)\s*\*\s*(\w+)\s*=\s*nullptr;+$")
RULE_LIST_LABEL = re.compile(r"^std::vector<(\w+Context)\s*\*>\s*(\w+);+$")
TOKEN_LABEL = re.compile(r"^antlr4::Token\s*\*\s*(\w+)\s*=\s*nullptr;+$")
RULE_ACCESSOR = re.compile(r"^(\w+Context)\s*\*\s*(\w+)\(\);$")
RULE_LIST_ACCESSOR = re.compile(r"^std::vector<(\w+Context)\s*\*>\s*(\w+)\(\);$")
TOKEN_ACCESSOR = re.compile(r"^antlr4::tree::TerminalNode\s*\*\s*(\w+)\(\);$")
TOKEN_LIST_ACCESSOR = re.compile(r"^std::vector<antlr4::tree::TerminalNode\s*\*>\s*(\w+)\(\);$")

# Members that carry nothing for node records.
IGNORED = [
    re.compile(r"^public:$"),
    re.compile(r"^\w+Context\(antlr4::ParserRuleContext\s*\*parent,\s*size_t invokingState\);$"),
    re.compile(r"^\w+Context\(\w+Context\s*\*ctx\);$"),
    re.compile(r"^\w+Context\(\)\s*=\s*default;$"),
    re.compile(r"^void copyFrom\(\w+Context\s*\*context\);$"),
    re.compile(r"^using antlr4::ParserRuleContext::copyFrom;$"),
    re.compile(r"^virtual size_t getRuleIndex\(\) const override;$"),
    re.compile(r"^virtual void (enter|exit)Rule\(antlr4::tree::ParseTreeListener\s*\*listener\) override;$"),
    # The indexed overloads of list accessors.
    re.compile(r"^\w+Context\s*\*\s*\w+\(size_t i\);$"),
    re.compile(r"^antlr4::tree::TerminalNode\s*\*\s*\w+\(size_t i\);$"),
]


@dataclass
class Member:
    name: str
    kind: str  # "Rule", "RuleList" or "Token"
    target: str = ""  # context class of a rule member


@dataclass
class ContextClass:
    name: str
    base: str
    labels: list = field(default_factory=list)
    accessors: list = field(default_factory=list)

    @property
    def key(self):
        return self.name[: -len("Context")] if len(self.name) > 7 else self.name


def read_classes(header_text):
    classes = []
    current = None
    for number, raw in enumerate(header_text.splitlines(), 1):
        if current is None:
            match = CLASS_OPEN.match(raw)
            if match:
                current = ContextClass(match.group(1), match.group(2))
            continue
        if CLASS_CLOSE.match(raw):
            classes.append(current)
            current = None
            continue
        line = raw.strip()
        if not line:
            continue
        if match := RULE_LABEL.match(line):
            current.labels.append(Member(match.group(2), "Rule", match.group(1)))
        elif match := RULE_LIST_LABEL.match(line):
            current.labels.append(Member(match.group(2), "RuleList", match.group(1)))
        elif match := TOKEN_LABEL.match(line):
            current.labels.append(Member(match.group(1), "Token"))
        elif match := RULE_LIST_ACCESSOR.match(line):
            current.accessors.append(Member(match.group(2), "RuleList", match.group(1)))
        elif match := RULE_ACCESSOR.match(line):
            current.accessors.append(Member(match.group(2), "Rule", match.group(1)))
        elif match := TOKEN_ACCESSOR.match(line):
            current.accessors.append(Member(match.group(1), "Token"))
        elif TOKEN_LIST_ACCESSOR.match(line):
            continue
        elif not any(pattern.match(line) for pattern in IGNORED):
            raise SystemExit(f"line {number}: unknown member of {current.name}: {line}")
    if current is not None:
        raise SystemExit(f"class {current.name} is not closed")
    if not classes:
        raise SystemExit("no context classes found")
    return classes


def label_entry(cls, member):
    ctx = f"static_cast<P::{cls.name}*>(ctx)"
    if member.kind == "Token":
        return (f'{{"{member.name}", MemberKind::Token, nullptr, '
                f"+[](ParserRuleContext* ctx) -> antlr4::Token* {{ return {ctx}->{member.name}; }}}}")
    if member.kind == "Rule":
        body = f"if (auto* child = {ctx}->{member.name}) out.push_back(child);"
    else:
        body = f"for (auto* child : {ctx}->{member.name}) out.push_back(child);"
    return (f'{{"{member.name}", MemberKind::{member.kind}, '
            f"+[](ParserRuleContext* ctx, NodeList& out) {{ {body} }}, nullptr}}")


def accessor_entry(cls, member):
    ctx = f"static_cast<P::{cls.name}*>(ctx)"
    if member.kind == "RuleList":
        body = f"for (auto* child : {ctx}->{member.name}()) out.push_back(child);"
    else:
        body = f"if (auto* child = {ctx}->{member.name}()) out.push_back(child);"
    # A rule accessor returns the children of its rule (the rule's context
    # class is the rule's name with "Context"); a token accessor the leaves
    # of its token type, which the accessor is named after.
    if member.kind == "Token":
        target = f"P::{member.name}"
    else:
        target = f"P::Rule{member.target[: -len('Context')]}"
    return (f'{{"{member.name}", MemberKind::{member.kind}, '
            f"+[](ParserRuleContext* ctx, NodeList& out) {{ {body} }}, nullptr, {target}}}")


def render(classes, header_name):
    out = [
        f"// Generated from {header_name} by cpp/native_syntax/tools/generate_context_tables.py.",
        "// Do not edit: the build writes it again whenever the grammar changes.",
        '#include "native_syntax/ast_builder/context_classes.hpp"',
        "",
        '#include "OlvexParser.h"',
        "",
        "namespace velmora::native_syntax {",
        "namespace {",
        "",
        "using antlr4::ParserRuleContext;",
        "using P = OlvexParser;",
        "",
    ]
    for cls in classes:
        for kind, members, make in (("labels", cls.labels, label_entry), ("accessors", cls.accessors, accessor_entry)):
            if not members:
                continue
            out.append(f"const ContextMember k{cls.name}_{kind}[] = {{")
            out.extend(f"    {make(cls, member)}," for member in members)
            out.append("};")
        out.append("")

    def span(cls, kind, members):
        return f"k{cls.name}_{kind}" if members else "{}"

    out.append("const ContextClass kContextClasses[] = {")
    for cls in classes:
        out.append(f'    {{&typeid(P::{cls.name}), "{cls.key}", {span(cls, "labels", cls.labels)}, '
                   f'{span(cls, "accessors", cls.accessors)}}},')
    out += [
        "};",
        "",
        "}  // namespace",
        "",
        "std::span<const ContextClass> context_classes() { return kContextClasses; }",
        "",
        "}  // namespace velmora::native_syntax",
        "",
    ]
    return "\n".join(out)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--header", required=True, type=Path, help="the generated OlvexParser.h")
    parser.add_argument("--output", required=True, type=Path, help="the C++ source to write")
    args = parser.parse_args(argv)

    classes = read_classes(args.header.read_text(encoding="utf-8"))
    text = render(classes, args.header.name)
    args.output.parent.mkdir(parents=True, exist_ok=True)
    # Rewrite only on change, so that an unchanged grammar recompiles nothing.
    if not args.output.exists() or args.output.read_text(encoding="utf-8") != text:
        args.output.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv[1:])
