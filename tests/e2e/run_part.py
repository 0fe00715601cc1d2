"""Runs a part of one e2e module, so that a long module's tests run side by side.

  run_part.py MODULE [--shard I/N] [--only TEXT] [--without TEXT]

The module's tests are sorted by name; --only keeps those whose name holds TEXT, --without
drops them, and --shard I/N keeps every N-th from the I-th (counted from 0). A part that
selects no test fails, so that a new layout never skips a module in silence.
"""
import argparse
import sys
import unittest


def flatten(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from flatten(item)
        else:
            yield item


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("module")
    parser.add_argument("--shard", default="0/1")
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--without", action="append", default=[])
    args = parser.parse_args()
    index, count = (int(n) for n in args.shard.split("/"))

    loaded = sorted(flatten(unittest.defaultTestLoader.loadTestsFromName(args.module)),
                    key=lambda t: t.id())
    # A module that does not import loads as one failing test: every part runs it.
    failed_imports = [t for t in loaded if t.id().startswith("unittest.loader.")]
    tests = [t for t in loaded if t not in failed_imports]
    if args.only:
        tests = [t for t in tests if any(text in t.id() for text in args.only)]
    tests = [t for t in tests if not any(text in t.id() for text in args.without)]
    tests = tests[index::count] + failed_imports
    if not tests:
        print(f"run_part: no test of {args.module} is in this part", file=sys.stderr)
        return 1
    result = unittest.TextTestRunner(verbosity=2).run(unittest.TestSuite(tests))
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
