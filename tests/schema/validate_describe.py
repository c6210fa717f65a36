#!/usr/bin/env python3
"""What `kestrune describe --json` prints, validated against `kestrune schema`.

Usage: validate_describe.py KESTRUNE EXAMPLES_DIR

The schema must itself be a valid draft 2020-12 schema; the descriptions of
the example project, of a new template project and of a project holding
values that are not finite must follow it; and documents that describe
could never print (a number as text, a triple of two, a value a run cannot
use, a wrong record or unit, a missing or an extra quantity) must not.
Exits 77 (skipped) when the jsonschema module is missing.
"""
import copy
import json
import os
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("the jsonschema module (python3-jsonschema) is missing: skipped")
    sys.exit(77)


def run(kestrune, *args):
    return subprocess.run([kestrune, *args], check=True,
                          capture_output=True).stdout


def main():
    kestrune, examples = sys.argv[1], sys.argv[2]
    schema = json.loads(run(kestrune, "schema"))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    failures = []

    with tempfile.TemporaryDirectory() as folder:
        template = os.path.join(folder, "new.dat")
        run(kestrune, "new", template)
        with open(os.path.join(examples, "Project01.dat"), "rb") as f:
            lines = f.read().split(b"\n")
        lines[2] = b"inf 7.5 48 0.1 0.3"
        lines[11] = b"4 nan 8"
        lines[33] = b"-inf 0 0"
        odd = os.path.join(folder, "odd.dat")
        with open(odd, "wb") as f:
            f.write(b"\n".join(lines))
        documents = {
            name: json.loads(run(kestrune, "describe", "--json", path))
            for name, path in [
                ("example", os.path.join(examples, "Project01.dat")),
                ("template", template),
                ("values that are not finite", odd),
            ]
        }
    for name, document in documents.items():
        for error in validator.iter_errors(document):
            failures.append(f"{name}: {error.message}")
    if documents["values that are not finite"]["capacity"]["value"] != "inf":
        failures.append("capacity inf is not described as \"inf\"")

    def changed(change):
        document = copy.deepcopy(documents["example"])
        change(document)
        return document

    refused = {
        "a number as text": lambda d: d["capacity"].update(value="55"),
        "a triple of two": lambda d: d["wellmw"].update(value=[4, 6]),
        "a whole number with a fraction": lambda d: d["nreal"].update(
            value=10.5),
        "a value a run cannot use": lambda d: d["nclass"].update(value=60),
        "a negative life": lambda d: d["life"].update(value=-1),
        "another record": lambda d: d["capacity"].update(record=4),
        "another unit": lambda d: d["capacity"].update(unit="kW"),
        "a word not a number": lambda d: d["acc"].update(value="infinity"),
        "a quantity missing": lambda d: d.pop("acc"),
        "a quantity too many": lambda d: d.update(target={"value": 66}),
        "no title": lambda d: d.pop("title"),
    }
    for what, change in refused.items():
        if validator.is_valid(changed(change)):
            failures.append(f"the schema accepts {what}")

    for failure in failures:
        print(failure)
    print(f"{len(documents)} descriptions, {len(refused)} refusals checked; "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
