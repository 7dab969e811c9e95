"""A second process writing to a local registry file, for the concurrency tests.

    registry_writer.py DB_PATH PREFIX COUNT GO_FILE
        prints "ready", waits for GO_FILE, then creates COUNT features
        VL.<PREFIX>.F<n>, one committed statement each;
    registry_writer.py DB_PATH NAME
        prints "ready", creates NAME and prints "CREATED" or the error code;
    registry_writer.py DB_PATH drop|alter NAME
        prints "ready", drops NAME or changes its description, and prints
        the status or the error code.
"""

import sys
import time
from pathlib import Path

from registry_support import container, feature
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
from velmora._engine.shared.exceptions import ApplicationException, UserException


def main(argv):
    store = SQLiteRegistryStore(argv[1])
    print("ready", flush=True)
    try:
        if len(argv) == 5:
            prefix, count, go = argv[2], int(argv[3]), Path(argv[4])
            deadline = time.monotonic() + 60
            while not go.exists() and time.monotonic() < deadline:
                time.sleep(0.01)
            for n in range(count):
                store.persist_features(container(feature(f"VL.{prefix}.F{n}")))
                store.commit()
            return 0
        try:
            name = argv[-1]
            if len(argv) == 4 and argv[2] == "drop":
                results = store.drop_features({name: {}})
            elif len(argv) == 4 and argv[2] == "alter":
                results = store.alter_features({name: {"alterations": {"description": "'other'"}}})
            else:
                results = store.persist_features(container(feature(name)))
            store.commit()
            print(results[name][0], flush=True)
        except (UserException, ApplicationException) as err:
            print(err.code, flush=True)
        return 0
    finally:
        store.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
