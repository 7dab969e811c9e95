"""A throwaway PostgreSQL cluster for the tests.

The server binaries come from Debian's `postgresql` package (scripts/setup.sh
installs it). The cluster lives in a temporary folder, listens only on a Unix
socket inside that folder, admits only its own user with a password made for
this run, and is removed when stopped. PostgreSQL refuses to run as root, so
under root the server runs as the unprivileged user `nobody`.
"""

import glob
import itertools
import os
import pwd
import secrets
import shutil
import subprocess
import tempfile
from pathlib import Path

from sqlalchemy import create_engine, text
from sqlalchemy.engine import URL

_USER = "velmora"
_PORT = 5432  # only names the socket file, which lives in the cluster's own folder


def _cluster_parent(as_root):
    """Where the cluster's folder goes: the usual temporary folder, unless the
    server's user cannot reach it or a socket path inside would be too long."""
    parent = Path(tempfile.gettempdir())
    too_long = len(str(parent)) > 60
    hidden = as_root and any(not (p.stat().st_mode & 0o001) for p in (parent, *parent.parents))
    return Path("/tmp") if too_long or hidden else parent


def _server_bindir():
    candidates = glob.glob("/usr/lib/postgresql/*/bin/initdb")
    if candidates:
        newest = max(candidates, key=lambda p: int(Path(p).parent.parent.name))
        return Path(newest).parent
    found = shutil.which("initdb")
    if found:
        return Path(found).parent
    raise RuntimeError("PostgreSQL server binaries not found: scripts/setup.sh installs Debian's postgresql")


class PostgresCluster:
    def __init__(self):
        self.bindir = _server_bindir()
        self._as_root = os.geteuid() == 0
        owner = pwd.getpwnam("nobody") if self._as_root else pwd.getpwuid(os.geteuid())
        self._uid, self._gid = owner.pw_uid, owner.pw_gid
        self.base = Path(tempfile.mkdtemp(prefix="velmora-pg-", dir=_cluster_parent(self._as_root)))
        self.data = self.base / "data"
        self.socket_dir = self.base / "socket"
        self.log = self.base / "server.log"
        self._password = secrets.token_hex(16)
        self._names = (f"test_{n}" for n in itertools.count(1))
        self._admin = None
        self._running = False

    def _run(self, *args):
        kwargs = {"user": self._uid, "group": self._gid, "extra_groups": []} if self._as_root else {}
        done = subprocess.run(
            [str(self.bindir / args[0]), *args[1:]],
            cwd=self.base,
            env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"},
            capture_output=True,
            text=True,
            timeout=120,
            **kwargs,
        )
        if done.returncode != 0:
            server_log = self.log.read_text() if self.log.exists() else ""
            raise RuntimeError(f"{args[0]} failed ({done.returncode}): {done.stdout}{done.stderr}{server_log}")

    def start(self):
        self.base.chmod(0o755)
        self.socket_dir.mkdir()
        pwfile = self.base / "pwfile"
        pwfile.write_text(self._password + "\n")
        pwfile.chmod(0o600)
        for path in (self.base, self.socket_dir, pwfile):
            os.chown(path, self._uid, self._gid)
        self._run(
            "initdb", "-D", str(self.data), "-U", _USER, "--auth=scram-sha-256", f"--pwfile={pwfile}",
            "--no-sync", "--no-instructions", "--encoding=UTF8", "--locale=C",
        )
        pwfile.unlink()
        with open(self.data / "postgresql.conf", "a") as conf:
            conf.write(
                "\nlisten_addresses = ''\n"
                f"unix_socket_directories = '{self.socket_dir}'\n"
                f"port = {_PORT}\n"
                "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
            )
        self._run("pg_ctl", "-D", str(self.data), "-l", str(self.log), "-w", "-t", "60", "start")
        self._running = True
        self._admin = create_engine(self.url("postgres"), isolation_level="AUTOCOMMIT")
        return self

    def url(self, database):
        return URL.create(
            "postgresql+psycopg", username=_USER, password=self._password, database=database,
            query={"host": str(self.socket_dir), "port": str(_PORT)},
        )

    def create_database(self):
        name = next(self._names)
        with self._admin.connect() as conn:
            conn.execute(text(f'CREATE DATABASE "{name}" TEMPLATE template0'))
        return name

    def drop_database(self, name):
        with self._admin.connect() as conn:
            conn.execute(text(f'DROP DATABASE IF EXISTS "{name}" WITH (FORCE)'))

    def stop(self):
        try:
            if self._admin is not None:
                self._admin.dispose()
            if self._running:
                self._run("pg_ctl", "-D", str(self.data), "-m", "fast", "-w", "stop")
                self._running = False
        finally:
            shutil.rmtree(self.base, ignore_errors=True)
