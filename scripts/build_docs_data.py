"""Writes the documentation archive that ships with the package, from the
documentation folder.

    python scripts/build_docs_data.py            # writes the packaged archive
    python scripts/build_docs_data.py --cache    # also writes build/docs_cache.json
    python scripts/build_docs_data.py --check    # exit status 1 when the archive is stale

The archive is a gzip stream of one JSON object: every entry a scan of
docs/website stores, in the scan's order, full id -> row ("NAME",
"CATEGORY", "CONTENT", "DISPLAY_ORDER"). The gzip header carries no time
or file name, so an unchanged folder gives the same bytes. The cache is the
same object uncompressed; the server reads it before the archive, so write
it only where it is rebuilt with every change of the folder.
"""

import argparse
import gzip
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def fresh_corpus(root=None):
    """The entries a scan of the folder gives, as the engine stores them."""
    from velmora._engine.components.registry import docs
    from velmora.cli import load_catalogue

    # Function reference pages take their order from the catalogue.
    load_catalogue()
    docs.load_documentation_to_dict(root or os.path.join(ROOT, docs.DOCS_FOLDER))
    return dict(docs.docs_dict)


def encoded(corpus):
    return json.dumps(corpus, ensure_ascii=False, separators=(",", ":")).encode("utf-8")


def packed(corpus):
    return gzip.compress(encoded(corpus), compresslevel=9, mtime=0)


def packaged_corpus():
    """The entries of the packaged archive, in its order."""
    from velmora._engine.components.registry import docs

    with gzip.open(docs.BUNDLED_ARCHIVE, "rb") as archive:
        return json.loads(archive.read().decode("utf-8"))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cache", action="store_true", help="also write build/docs_cache.json")
    parser.add_argument("--check", action="store_true", help="only tell whether the archive is up to date")
    args = parser.parse_args(argv)
    os.chdir(ROOT)
    from velmora._engine.components.registry import docs

    corpus = fresh_corpus()
    if args.check:
        current = os.path.exists(docs.BUNDLED_ARCHIVE) and list(packaged_corpus().items()) == list(corpus.items())
        print("up to date" if current else f"stale: run python {os.path.relpath(__file__, ROOT)}")
        return 0 if current else 1
    os.makedirs(os.path.dirname(docs.BUNDLED_ARCHIVE), exist_ok=True)
    with open(docs.BUNDLED_ARCHIVE, "wb") as out:
        out.write(packed(corpus))
    print(f"{len(corpus)} entries -> {os.path.relpath(docs.BUNDLED_ARCHIVE, ROOT)}")
    if args.cache:
        os.makedirs(os.path.dirname(docs.DOCS_CACHE_FILE), exist_ok=True)
        with open(docs.DOCS_CACHE_FILE, "wb") as out:
            out.write(encoded(corpus))
        print(f"{len(corpus)} entries -> {docs.DOCS_CACHE_FILE}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
