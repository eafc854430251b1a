#!/usr/bin/env python3
"""Writes a text file as Windows programs show it: CRLF line endings, and with --markdown the
Markdown of the project's notices as plain text (headings underlined, each table row as a block
of its cells under the column names, code fences and backticks dropped), with the files it
names under the names the Windows packages give them (--rename LICENSE=LICENSE.txt).

Usage: windows-text.py [--markdown] [--rename NAME=NEW_NAME]... INPUT OUTPUT
"""

import argparse
import re

UNDERLINES = {1: "=", 2: "-", 3: "~"}


def TableCells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def PlainText(lines, renames):
    """The Markdown lines as plain text lines, code blocks kept as they are."""
    plain = []
    header = None
    in_code = False
    for line in lines:
        if line.startswith("```"):
            in_code = not in_code
            continue
        if in_code:
            plain.append(line)
            continue
        heading = re.match(r"^(#{1,3}) (.*)$", line)
        if heading:
            title = heading.group(2)
            plain += [title, UNDERLINES[len(heading.group(1))] * len(title)]
            continue
        if line.startswith("|"):
            cells = TableCells(line)
            if header is None:
                header = cells
            elif not all(re.fullmatch(r":?-+:?", cell) for cell in cells):
                plain.append(cells[0])
                plain += [f"    {name}: {value}" for name, value in zip(header[1:], cells[1:])]
            continue
        header = None
        line = line.replace("`", "")
        for name, new_name in renames:
            line = re.sub(rf"\({re.escape(name)}\)", f"({new_name})", line)
        plain.append(line)
    return plain


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--rename", action="append", default=[])
    parser.add_argument("input")
    parser.add_argument("output")
    arguments = parser.parse_args()
    renames = [rename.split("=", 1) for rename in arguments.rename]
    with open(arguments.input, encoding="utf-8") as source:
        lines = source.read().splitlines()
    if arguments.markdown:
        lines = PlainText(lines, renames)
    with open(arguments.output, "w", encoding="utf-8", newline="\r\n") as target:
        target.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
