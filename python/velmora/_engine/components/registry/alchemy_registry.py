"""The registry store over a SQLAlchemy session.

`SQLAlchemyRegistryStore` holds everything a store does (lookups, persisting,
dropping, altering and moving features, transaction control); a store for a
particular database adds its constructor and the three hooks
`get_downstream_of`, `_update_position` and `_check_session_integrity`.
`DatabaseRegistryStore` supplies them in plain SQLAlchemy, so it runs on any
database that SQLAlchemy reaches: PostgreSQL for a team's shared registry,
and SQLite underneath the local store.

Several projects may share one database: every read and write is confined to
the project of the identity bound to the request, the same project that the
converters write into the rows.

The writing operations work inside the session's one open transaction and
never commit it; the caller commits once. An operation that fails rolls the
session back before it raises, so a failed statement never leaves writes
behind for a later commit, and never reports as done what was rolled back.
"""

import contextlib
import functools
import json
import math
import time

import structlog
from sqlalchemy import and_, asc, create_engine, desc, func, nulls_last, or_, select, text
from sqlalchemy.exc import DBAPIError, IntegrityError, MultipleResultsFound, OperationalError, ProgrammingError, SQLAlchemyError
from sqlalchemy.orm import Session
from sqlmodel import SQLModel

from velmora._engine._core.registry.store import open_pending_read_snapshot
from velmora._engine.datamodel.expr_and_features.classes import FeatureName, LocalFeatures, create_feature_or_raise
from velmora._engine.datamodel.features.converters import (
    Feature_to_SQLMFeature,
    Feature_to_SQLMFeatureComputed,
    SQLMFeature_to_Feature,
    current_project_id,
)
from velmora._engine.datamodel.features.models import SQLMFeature, SQLMFeatureComputed
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.enums import FeatureStatusEnum, LanguageEnum
from velmora._engine.shared.exceptions import ApplicationException, UserException

logger = structlog.get_logger()

__all__ = ["DatabaseRegistryStore", "SQLAlchemyRegistryStore", "create_registry_tables"]

REGISTRY_TABLES = ("features", "features_computed")
_FUNCTION_REGISTRY_MODULE = "velmora._engine.datamodel.functions.registry"


# The longest feature name a registry stores. The name column is indexed, and
# PostgreSQL refuses an index entry of more than about 2,700 bytes (names are
# ASCII): a longer name failed there with the database's error, while SQLite
# stored it. One limit for every database keeps a registry movable.
MAX_STORED_NAME_LENGTH = 2048

# How often the tables' creation is tried while other stores create them too.
_CREATION_ATTEMPTS = 10


def create_registry_tables(engine):
    """Creates the registry's two tables where they are missing; existing
    tables and their rows stay as they are.

    Stores built at once on a new database race to create the tables:
    checking and creating are separate steps, so a creator may find a table
    or index made since its check ("already exists", a unique violation on
    the catalogue) or the file locked by the other's creation. Such a failure
    means another creator got there first: the creation is tried again, and
    skips what is present by then."""
    tables = [SQLModel.metadata.tables[name] for name in REGISTRY_TABLES]
    for attempt in range(_CREATION_ATTEMPTS):
        try:
            SQLModel.metadata.create_all(engine, tables=tables)
            return
        except (OperationalError, ProgrammingError, IntegrityError):
            if attempt == _CREATION_ATTEMPTS - 1:
                raise
            time.sleep(0.01 * (attempt + 1))


def _is_unnamed(name):
    return name.startswith("UNNAMED")


def _printed_list(items):
    return "[" + ", ".join(repr(item) for item in items) + "]"


def _printed_set(items):
    # Sorted, so that the same refusal always reads the same.
    return "{" + ", ".join(repr(item) for item in sorted(items)) + "}"


_STATUS_TEXTS = tuple(member.value for member in FeatureStatusEnum)


def _literal_text(value):
    """The text of a property value as the statement wrote it: a quoted
    literal loses its enclosing quotes and its doubled quotes become single
    ones; every other character is kept."""
    if not isinstance(value, str):
        raise TypeError(f"a property value must be a str, not {type(value).__name__}")
    if len(value) >= 2 and value[0] == value[-1] == "'":
        value = value[1:-1]
    return value.replace("''", "'")


def _global_function(name):
    """The library's own function of that name, or None."""
    try:
        from velmora._engine.datamodel.functions.registry import get_global_function_registry
    except ModuleNotFoundError as err:
        # Without the function library installed no name can clash with it.
        if err.name != _FUNCTION_REGISTRY_MODULE:
            raise
        return None
    return get_global_function_registry().get_function(name, none_if_not_found=True, search_udf=False)


# The functions whose features are recorded with every feature they name,
# as the statement that creates one records them.
_FOLLOWING_FUNCTIONS = ("VARIANT", "MACRO", "PREPARED_STATEMENT")


def _reached_first(names, maps):
    """`names` ordered so that each comes after the names of the set that its
    record in `maps` lists: the order in which their records can be rewritten
    from one another's."""
    def below(name):
        return sorted(n for n in maps.get(name, {}) if n in names and n != name)

    order, placed = [], set()
    for start in sorted(names):
        if start in placed:
            continue
        stack, walking = [(start, iter(below(start)))], {start}
        while stack:
            name, rest = stack[-1]
            step = next((n for n in rest if n not in placed and n not in walking), None)
            if step is None:
                stack.pop()
                walking.discard(name)
                placed.add(name)
                order.append(name)
            else:
                walking.add(step)
                stack.append((step, iter(below(step))))
    return order


def _record(dependencies):
    """A stored dependency record as a mapping."""
    if isinstance(dependencies, str):
        dependencies = json.loads(dependencies)
    return dict(dependencies or {})


def _starts_with(column, prefix):
    # A plain prefix test: LIKE would need escaping and folds case on SQLite.
    return func.substr(column, 1, len(prefix)) == prefix


def _same_stored_type(existing_datatype: str, new_datatype: str) -> bool:
    """Whether a stored type text names the type of the new definition.

    Rows written before row field names were stored with their case hold the
    plain query-language text, whose field names are all in lower case: such a
    row names the new type when that text of the new type is what it holds.
    """
    if existing_datatype == new_datatype:
        return True
    return deserialize_type(new_datatype).serialize(LanguageEnum.OLVEX) == existing_datatype


def _database_errors(code, what):
    """A store operation whose database failures (a lost connection, a
    statement, savepoint or lock the database refuses) reach the caller as
    the store's coded error, with the database's own error as its cause. A
    writing operation has rolled its work back by then."""

    def wrap(method):
        @functools.wraps(method)
        def run(self, *args, **kwargs):
            try:
                return method(self, *args, **kwargs)
            except SQLAlchemyError as err:
                raise ApplicationException(code, f"{what}: {err}") from err

        return run

    return wrap


def _reads(method):
    """A read of the registry. A request opens its read snapshot at its
    first read, and host code may read the store directly: the snapshot
    still to be opened opens before this read."""

    @functools.wraps(method)
    def run(self, *args, **kwargs):
        open_pending_read_snapshot()
        return method(self, *args, **kwargs)

    return run


def _first_value_on_driver(connection, statement):
    """Runs `statement` on the driver's connection under the session's
    `connection` and gives the first value of its first row, or None. A
    statement run through the session costs several times what the driver
    takes to run it, and every request that reads the registry runs these
    two; a failure reads as the session's own would."""
    dbapi_error = connection.dialect.loaded_dbapi.Error
    try:
        cursor = connection.connection.cursor()
        try:
            cursor.execute(statement)
            row = cursor.fetchone()
        finally:
            cursor.close()
    except dbapi_error as err:
        raise DBAPIError.instance(statement, None, err, dbapi_error, dialect=connection.dialect) from err
    return row[0] if row else None


class SQLAlchemyRegistryStore:
    """The registry store over the database session `session`, which belongs
    to whoever created it: the store uses it and never closes it."""

    def __init__(self, session: Session):
        self._db = session
        # name -> the dependency record that `get_feature` gave, for the
        # transaction under way: the definitions a request builds copy the
        # records of the stored features they read.
        self._records_read = {}

    @property
    def session(self):
        """The database session the store works in, which the host binds for
        a request's direct reads of the registry (registry_sql_session_scope)."""
        return self._db

    @property
    def bind_url(self):
        """The SQLAlchemy URL of the database the session works on."""
        return self._db.get_bind().url

    # ------------------------------------------------------------- lookups

    def _feature_in_project(self, name, project):
        return select(SQLMFeature).where(SQLMFeature.project_id == project, SQLMFeature.name == name)

    def _computed_of(self, record):
        return select(SQLMFeatureComputed).where(
            SQLMFeatureComputed.project_id == record.project_id, SQLMFeatureComputed.id == record.id
        )

    @_reads
    @_database_errors("SQL-ERROR", "SQLAlchemyError")
    def get_feature(self, name):
        """The stored feature of that name, or None when the project holds no
        complete feature of that name."""
        project = current_project_id()
        try:
            record = self._db.scalars(self._feature_in_project(name, project)).one_or_none()
            if record is None:
                return None
            computed = self._db.scalars(self._computed_of(record)).one_or_none()
            if computed is None:
                return None
            self._records_read[name] = _record(computed.dependencies)
            return SQLMFeature_to_Feature(record, computed)
        except MultipleResultsFound as err:
            ids = self._db.scalars(
                select(SQLMFeature.id).where(SQLMFeature.project_id == project, SQLMFeature.name == name)
            ).all()
            raise ApplicationException(
                "MULTIPLE-FEATURES-FOUND",
                f"Multiple features found with name {name}. IDs: " + ", ".join(str(i) for i in ids),
            ) from err

    @_reads
    @_database_errors("SQL-ERROR", "SQLAlchemyError")
    def is_feature(self, name):
        """Whether the project stores a definition of that name."""
        stmt = self._feature_in_project(name, current_project_id()).limit(1)
        return self._db.scalars(stmt).first() is not None

    # ------------------------------------------------------------ writing

    def _hold_write_lock(self):
        """On SQLite, takes the file's write lock for the transaction now,
        unless it holds it already. The driver begins a transaction only at
        the first write, so the reads before it saw what other requests
        committed meanwhile, and a decision taken on them could be stale by
        the time of the write; under the lock reads and writes see one
        state. It is also the transaction that the savepoints of the writes
        need: a savepoint opened outside one commits the work when it is
        released. Other databases are in a transaction from the first
        statement on and lock rows themselves."""
        connection = self._db.connection()
        if connection.dialect.name != "sqlite":
            return
        if not getattr(connection.connection.driver_connection, "in_transaction", True):
            connection.exec_driver_sql("BEGIN IMMEDIATE")

    @contextlib.contextmanager
    def _rolled_back_on_failure(self):
        try:
            yield
        except BaseException:
            self._db.rollback()
            raise

    @_database_errors("FEATURE-PERSIST-FAILED", "Failed to persist features due to a database error")
    def persist_features(self, features: LocalFeatures):
        """Stores the named features of the container, each with copies of the
        unnamed features it uses; returns name -> (status, message)."""
        with self._rolled_back_on_failure():
            unnamed_dependencies = self._link_unnamed_features(features)
            feature_results = {}
            # name -> (id, project): the key of the feature's records
            written = {}
            try:
                self._lock_written_and_read(features)
            except SQLAlchemyError as err:
                raise ApplicationException(
                    "FEATURE-PERSIST-FAILED", f"Failed to persist features due to a database error: {err}"
                ) from err
            for name, feature in features.items():
                if not _is_unnamed(name):
                    self._persist_one(name, feature, unnamed_dependencies, feature_results, features, written)
            errors = [f"{name} : {message}" for name, (status, message) in feature_results.items() if status == "ERROR"]
            if errors:
                raise UserException("CREATE-FEATURES-ERRORS", "VelmoraCreateFeatureError: errors=" + _printed_list(errors))
            self._verify_persisted(written, feature_results)
            self._refresh_records_read_meanwhile(features, written, feature_results)
            replaced = {name for name, (status, _) in feature_results.items() if status == "REPLACED"}
            if replaced:
                self._refuse_cycles_through_stored(features, replaced)
                self._refresh_dependants(replaced, set(written))
            return feature_results

    def _link_unnamed_features(self, features):
        unnamed_features = [name for name, _ in features.items() if _is_unnamed(name)]
        unnamed_set = set(unnamed_features)
        unnamed_dependencies = {}
        users_of_unnamed = {}
        for name, feature in features.items():
            if _is_unnamed(name):
                continue
            current = {}
            for dependency in (feature.dependencies or {}).keys():
                if dependency in unnamed_set and dependency in features:
                    unnamed = features[dependency]
                    current[unnamed.name] = create_feature_or_raise(
                        name=unnamed.name, function=unnamed.function, params=unnamed.params
                    )
                    users_of_unnamed.setdefault(dependency, []).append(name)
            unnamed_dependencies[name] = current
        not_linked = [name for name in unnamed_features if name not in users_of_unnamed]
        if not_linked:
            logger.error("Attempting to persist unnamed features", unnamed_features=not_linked)
            raise UserException(
                "CANNOT-PERSIST-UNNAMED-FEATURE",
                "Cannot persist unnamed features. Unnamed features must be dependencies of named features.",
            )
        return unnamed_dependencies

    def _stored(self, key):
        """Whether the feature of `key` and its computed record are stored,
        read in one statement: under READ COMMITTED each statement sees the
        rows committed when it starts, so two reads could see one record
        from before another request's commit and the other from after it."""
        feature_id, project = key

        def held(model):
            return (
                select(func.count())
                .select_from(model)
                .where(model.project_id == project, model.id == feature_id)
                .scalar_subquery()
            )

        feature_count, computed_count = self._db.execute(select(held(SQLMFeature), held(SQLMFeatureComputed))).one()
        return (feature_count or 0) > 0, (computed_count or 0) > 0

    def _persist_one(self, name, feature, unnamed_dependencies, feature_results, features, written):
        feature.unnamed_dependencies = unnamed_dependencies.get(name, {})
        if feature.function in ("UDF", "MACRO") and _global_function(name) is not None:
            feature_results[name] = ("ERROR", "Persist a UDF or a MACRO feature with the same name as global function is not allowed")
            return
        if len(feature.name.split(".")) <= 2:
            feature_results[name] = ("ERROR", "Features cannot be stored in this namespace")
            return
        if len(feature.name) > MAX_STORED_NAME_LENGTH:
            feature_results[name] = (
                "ERROR", f"A stored feature name holds at most {MAX_STORED_NAME_LENGTH} characters, not {len(feature.name)}"
            )
            return
        self._check_session_integrity(name, 0)
        insert_mode = (feature.properties or {}).get("mode_overwrite")
        for attempt in (1, 2):
            sqlm_feature = Feature_to_SQLMFeature(feature)
            sqlm_feature_computed = Feature_to_SQLMFeatureComputed(feature, local_features=features)
            key = (sqlm_feature.id, sqlm_feature.project_id)
            written[name] = key
            try:
                result = self._write_one(name, insert_mode, key, sqlm_feature, sqlm_feature_computed)
            except IntegrityError as err:
                # Another request stored the feature after the look at what is
                # stored and committed before this write: only this feature's
                # writes were undone, and it is decided once more against what
                # that request stored, as if it had come second.
                if attempt == 1 and self._stored(key)[0]:
                    continue
                logger.error("IntegrityError while persisting feature", feature_name=name, error=str(err))
                feature_results[name] = ("ERROR", "Database constraint violation occurred")
                return
            if result is not None:
                feature_results[name] = result
            return

    def _write_one(self, name, insert_mode, key, sqlm_feature, sqlm_feature_computed):
        """Writes one feature by its creation mode inside a savepoint of its
        own, so that a failed write takes back this feature's writes and no
        others; gives the feature's result, or None for a stored feature
        whose mode asks for nothing. A unique-key conflict at the flush is
        raised as it is, the savepoint rolled back."""
        with self._db.begin_nested():
            feature_exists, computed_exists = self._stored(key)
            if feature_exists != computed_exists:
                raise UserException(
                    "FEATURE-NOT-IN-SYNC",
                    f"Feature and computed feature should have been created or deleted together: feature_name={name!r}",
                )
            result = None
            if feature_exists:
                if insert_mode == "IF_NOT_EXISTS":
                    return ("SKIPPED", "Feature skipped as already exists")
                if insert_mode == "NORMAL":
                    return ("ERROR", "Feature raised error as already exists")
                if insert_mode == "OR_REPLACE":
                    self._replace(name, sqlm_feature, sqlm_feature_computed)
                    result = ("REPLACED", "Feature was replaced")
            else:
                self._db.add(sqlm_feature)
                self._db.add(sqlm_feature_computed)
                result = ("CREATED", "Feature created as not exists")
            self._flush_persisted(name)
            return result

    def _replace(self, name, sqlm_feature, sqlm_feature_computed):
        existing_datatype = self._db.scalar(
            select(SQLMFeatureComputed.datatype).where(
                SQLMFeatureComputed.project_id == sqlm_feature_computed.project_id,
                SQLMFeatureComputed.id == sqlm_feature_computed.id,
            )
        )
        new_datatype = sqlm_feature_computed.datatype
        if existing_datatype is not None and not _same_stored_type(existing_datatype, new_datatype):
            raise UserException(
                "REPLACE-FEATURE-TYPE-MISMATCH",
                f"Cannot replace feature {name}: type would change from {existing_datatype} to {new_datatype}. "
                "Drop the feature first if you want to change its type.",
            )
        # A new definition keeps the feature's place among its namespace and
        # the record of its creation.
        # Both records are written by the guarded flush that follows, not by
        # an autoflush while the second one is merged.
        with self._db.no_autoflush:
            stored = self._db.get(SQLMFeature, (sqlm_feature.id, sqlm_feature.project_id))
            if stored is not None:
                sqlm_feature.position = stored.position
                sqlm_feature.created_at = stored.created_at
                sqlm_feature.created_by = stored.created_by
            self._db.merge(sqlm_feature)
            self._db.merge(sqlm_feature_computed)

    def _flush_persisted(self, name):
        # The rollback of the session is left to the caller: this runs inside
        # the feature's savepoint, which is rolled back first.
        try:
            self._db.flush()
        except IntegrityError:
            raise
        except ProgrammingError as err:
            logger.error("ProgrammingError while persisting feature", feature_name=name, error=str(err))
            raise ApplicationException(
                "FEATURE-PERSIST-FAILED", f"Failed to persist feature '{name}' due to a database error: {err}"
            ) from err
        except Exception as err:
            logger.exception("Unexpected error while persisting feature", feature_name=name)
            raise ApplicationException(
                "FEATURE-PERSIST-FAILED", f"Failed to persist feature '{name}' due to an unexpected error: {err}"
            ) from err

    def _verify_persisted(self, written, feature_results):
        failures = []
        for name, key in written.items():
            status = feature_results.get(name, ("", ""))[0]
            if status not in ("CREATED", "REPLACED"):
                continue
            feature_exists, computed_exists = self._stored(key)
            if not (feature_exists and computed_exists):
                failures.append(
                    f"{name}: reported as {status} but feature_exists={feature_exists}, "
                    f"feature_computed_exists={computed_exists}"
                )
        if failures:
            identity_map = getattr(self._db, "identity_map", None)
            logger.error(
                "Feature persistence verification failed - this may indicate a session integrity issue",
                failures=failures,
                feature_results=feature_results,
                identity_map_count=len(identity_map) if identity_map is not None else "N/A",
            )
            raise ApplicationException(
                "FEATURE-PERSIST-VERIFICATION-FAILED",
                "Features were reported as persisted but verification failed: " + _printed_list(failures),
            )

    def _lock_written_and_read(self, features):
        """Before anything is written, locks the stored records of the named
        features against concurrent writers, and those of the stored
        features that their definitions read against a concurrent drop,
        until the transaction ends: a drop that deleted a read one first
        holds this call until it commits (the feature statements then find
        the feature gone and refuse), and one that deletes later waits for
        this transaction and then sees its definitions among the dependants.
        All of them at once and in the order of their keys, as every writer
        of the registry locks them: a replacement that wrote its own record
        first and then waited for a read one, which an ALTER naming both
        held, was ended by the database as deadlocked."""
        named = [name for name, _ in features.items() if not _is_unnamed(name)]
        read = {
            dependency
            for name in named
            for dependency in (features[name].dependencies or {})
            if dependency not in features and not _is_unnamed(dependency)
        }
        self._lock_in_key_order(current_project_id(), named, shared=read)

    def _project_records(self, project):
        """The ids (name -> id) and dependency records (name -> record) of
        every stored feature of the project."""
        names = dict(self._db.execute(select(SQLMFeature.id, SQLMFeature.name).where(SQLMFeature.project_id == project)).all())
        ids, maps = {}, {}
        for feature_id, dependencies in self._db.execute(
            select(SQLMFeatureComputed.id, SQLMFeatureComputed.dependencies).where(SQLMFeatureComputed.project_id == project)
        ).all():
            if feature_id in names:
                ids[names[feature_id]] = feature_id
                maps[names[feature_id]] = _record(dependencies)
        return ids, maps

    def _rewrite_records(self, stale, ids, maps, project):
        """Rewrites the stored dependency records of `stale` from their
        definitions, each after those it reaches, keeping `maps` up to date
        as it goes; gives the new records by name."""
        rewritten = {}
        for name in _reached_first(stale, maps):
            dependencies = self._dependencies_of_stored(name, maps)
            maps[name] = dependencies
            self._db.get(SQLMFeatureComputed, (ids[name], project)).dependencies = dependencies
            rewritten[name] = dependencies
        self._db.flush()
        return rewritten

    def _stored_records(self, project, names):
        """name -> the stored dependency record, for those of `names` the
        project holds, read in batches that keep the IN lists short."""
        records = {}
        ordered = sorted(names)
        for start in range(0, len(ordered), 500):
            stmt = (
                select(SQLMFeature.name, SQLMFeatureComputed.dependencies)
                .join(
                    SQLMFeatureComputed,
                    and_(SQLMFeatureComputed.project_id == SQLMFeature.project_id, SQLMFeatureComputed.id == SQLMFeature.id),
                )
                .where(SQLMFeature.project_id == project, SQLMFeature.name.in_(ordered[start:start + 500]))
            )
            for name, dependencies in self._db.execute(stmt).all():
                records[name] = _record(dependencies)
        return records

    def _refresh_records_read_meanwhile(self, features, written, feature_results):
        """Rewrites the dependency records of the written definitions that
        copied the record of a stored feature which another request replaced
        and committed since it was read: they would list what the old
        definition read (a drop of it refused for a feature no longer used)
        and miss what the new one reads. Asked after the read features are
        locked, so the records read here stay as they are until the commit."""
        if not self._records_read:
            return
        fresh = [name for name in written if feature_results.get(name, ("", ""))[0] in ("CREATED", "REPLACED")]
        # Every stored feature handed out in the transaction is compared: far
        # fewer than the entries of the new records, and a feature that no
        # written definition reads changes none of them.
        read = [name for name in self._records_read if name not in features]
        if not fresh or not read:
            return
        project = current_project_id()
        current = self._stored_records(project, read)
        changed = {name for name in read if name in current and current[name] != self._records_read[name]}
        if not changed:
            return
        ids, maps = self._project_records(project)
        # The written definitions that reach a changed feature, and those of
        # the statement that reach them in turn.
        stale = {name for name in fresh if not changed.isdisjoint(maps.get(name, {}))}
        while True:
            more = {name for name in fresh if name not in stale and not stale.isdisjoint(maps.get(name, {}))}
            if not more:
                break
            stale |= more
        for name, dependencies in self._rewrite_records(stale, ids, maps, project).items():
            features[name].dependencies = dependencies

    def _refuse_cycles_through_stored(self, features, replaced):
        """Refuses replacements that close a cycle through the stored
        features they read. The request checked its graph against the
        registry while it built the definitions; another request may have
        replaced one of the features read since then and committed a
        definition that reads the replaced one, which neither request could
        see. Each stored record lists every feature its feature reaches, so
        a read feature whose record now holds a replaced one closes a cycle.
        Asked after the read features are locked: a replacement committed
        later waits for this transaction."""
        reads = {}
        for name in replaced:
            for dependency in features[name].dependencies or {}:
                if dependency not in features and not _is_unnamed(dependency):
                    reads.setdefault(dependency, set()).add(name)
        if not reads:
            return
        cycles = set()
        for read, dependencies in self._stored_records(current_project_id(), reads).items():
            for name in reads[read]:
                if name in dependencies:
                    cycles.add(", ".join(sorted((name, read))))
        if cycles:
            raise UserException(
                "CYCLE-DETECTED",
                "Some cycles have been detected in the dependency graph: " + _printed_list(sorted(cycles))
                + ". A feature read here was replaced by another request meanwhile.",
            )

    def _refresh_dependants(self, replaced, fresh):
        """Rewrites the dependency records of the stored features that reach a
        replaced one. Each record lists every feature its feature reaches, so
        after a replacement the records of the features above it still list
        what the old definition read: a drop was refused for a feature no
        longer used, and the lineage functions answered from the old graph.
        `fresh` names the features whose records this statement wrote."""
        project = current_project_id()
        ids, maps = self._project_records(project)
        stale = {name for name, dependencies in maps.items() if name not in fresh and not replaced.isdisjoint(dependencies)}
        self._rewrite_records(stale, ids, maps, project)

    def _dependencies_of_stored(self, name, maps):
        """The dependency record of the stored feature `name` from its own
        definition and the records in `maps` of the stored features it reads:
        each feature it reaches with its least distance, as the record written
        when a feature is created."""
        from velmora._engine.components.translator.dependencies import compute_direct_dependencies

        feature = self.get_feature(name)
        if feature is None:
            raise ApplicationException("FEATURE-NOT-FOUND", f"The stored feature {name} depends on a replaced feature but cannot be read")
        # The definition and the unnamed features stored with it are walked
        # here; any other feature it reads brings its own record.
        parts = dict(feature.unnamed_dependencies or {})
        local = LocalFeatures({name: feature, **parts})
        depths = {}
        frontier, depth = [name], 0
        while frontier:
            depth += 1
            reached = []
            for part in frontier:
                if part != name and part not in parts:
                    continue
                # A variant, macro or prepared statement is recorded with the
                # features it names, which stay stored for as long as it is.
                follow = local[part].function in _FOLLOWING_FUNCTIONS
                for dependency in compute_direct_dependencies(part, local, None, follow):
                    if dependency != name and dependency not in depths:
                        depths[dependency] = depth
                        reached.append(dependency)
            frontier = reached
        # A feature reached by a shorter road through another stored one is
        # in that one's record already, so the distances found here suffice.
        for read, distance in list(depths.items()):
            if read in parts:
                continue
            for dependency, further in maps.get(read, {}).items():
                if dependency != name and distance + further < depths.get(dependency, distance + further + 1):
                    depths[dependency] = distance + further
        return dict(sorted(depths.items(), key=lambda item: item[1]))

    @_database_errors("FEATURE-DROP-FAILED", "Failed to drop features due to a database error")
    def drop_features(self, features: dict[FeatureName, dict]):
        """Deletes the stored features named, refusing while a feature outside
        the set depends on one of them; returns name -> (status, message)."""
        if not features:
            return {}
        with self._rolled_back_on_failure():
            self._refuse_dependants(features)
            project = current_project_id()
            try:
                # Under the lock the lookups below see what another drop
                # committed meanwhile: without it a drop whose reads came
                # first deleted nothing and still reported the features
                # deleted.
                self._lock_in_key_order(project, list(features))
            except SQLAlchemyError as err:
                raise ApplicationException("FEATURE-DROP-FAILED", f"Failed to drop features due to a database error: {err}") from err
            feature_results = {}
            for name, details in features.items():
                try:
                    record = self._db.scalars(self._feature_in_project(name, project).limit(1)).first()
                    if record is not None:
                        computed = self._db.scalars(self._computed_of(record).limit(1)).first()
                        if computed is not None:
                            self._db.delete(computed)
                        self._db.delete(record)
                        feature_results[name] = ("DELETED", "Feature successfully deleted")
                    elif details.get("if_exists"):
                        feature_results[name] = ("SKIPPED", "Feature skipped as not exists")
                        continue
                    else:
                        feature_results[name] = ("NOT_FOUND", "Feature not found")
                    self._db.flush()
                except Exception as err:
                    self._db.rollback()
                    logger.exception("Error while dropping feature", feature_name=name)
                    raise ApplicationException("FEATURE-DROP-FAILED", f"Failed to drop feature '{name}': {err}") from err
            if any(status == "DELETED" for status, _ in feature_results.values()):
                # Checked again now that the deletes hold the records (and on
                # SQLite the file's write lock): a feature that reads one of
                # them, committed by another request since the first check,
                # is seen here, and the drop is refused instead of leaving it
                # reading a feature that no longer exists.
                self._refuse_dependants(features)
            not_found = [name for name, (status, _) in feature_results.items() if status == "NOT_FOUND"]
            if not_found:
                raise UserException(
                    "DROP-FEATURE-ERRORS", "Some errors occurred while dropping the feature: errors=" + _printed_list(not_found)
                )
            return feature_results

    def _refuse_dependants(self, features):
        """Refuses the drop while a stored feature outside `features` depends
        on one of them. Every record that lists one counts, however far down
        its own graph the feature stands: with the default depth a feature of
        a chain a hundred long no longer counted as read by the one above it,
        and the drop left that one reading a feature that no longer exists."""
        dependants = self._downstream_of_any(features, max_depth=math.inf)
        dependants.difference_update(features)
        if dependants:
            raise UserException(
                "DROP-FEATURE-DEPENDENCY",
                "You must drop all dependant features  " + _printed_set(dependants) + " before dropping this feature.",
            )

    @_database_errors("FEATURE-ALTER-FAILED", "Failed to alter features due to a database error")
    def alter_features(self, features: dict[FeatureName, dict]):
        """Changes the description, status and position information of stored
        features and moves them; returns name -> (status, message)."""
        if not features:
            return {}
        with self._rolled_back_on_failure():
            project = current_project_id()
            self._lock_altered(features, project)
            feature_results = {}
            for name, details in features.items():
                found = self._alter_properties(name, details, project, feature_results)
                positions = details.get("positions") or []
                # Only a stored feature moves: a missing one stays reported as missing.
                if found and positions:
                    self._move(name, positions, project, feature_results)
            not_found = [name for name, (status, _) in feature_results.items() if status == "NOT_FOUND"]
            if not_found:
                logger.error("ALTER FEATURE failed - features not found", features=not_found)
                raise UserException("ALTER-FEATURES-NOT-FOUND", "Cannot alter features that do not exist: " + ", ".join(not_found))
            return feature_results

    def _lock_altered(self, features, project):
        """Holds the records that the call alters, and the positions of the
        namespaces that it moves features in, against concurrent writers
        until the transaction ends. A move reads the positions around its
        place, then writes its own: two moves that both read before either
        wrote took the same place (two FIRST moves gave two features the same
        highest position). A second move now waits for the first one's
        commit and reads what it wrote. All records are locked before any
        other write of the call and in the order of their keys, as every
        writer of the registry locks them: two requests that each changed
        one feature first and then waited for the other's (two ALTERs naming
        them in opposite orders, an ALTER and a CREATE that reads both)
        were ended by the database as deadlocked."""
        moving = [name for name, details in features.items() if details.get("positions")]
        conditions = []
        if moving:
            # Imported here: it brings numpy and pandas, which only moves need.
            from velmora._engine.shared.utils import get_namespace

            namespaces = sorted({get_namespace(name)[0] for name in moving})
            conditions.append(or_(*(_starts_with(SQLMFeature.name, namespace + ".") for namespace in namespaces)))
        try:
            self._lock_in_key_order(project, list(features), *conditions)
        except SQLAlchemyError as err:
            raise ApplicationException("FEATURE-ALTER-FAILED", f"Failed to alter features due to a database error: {err}") from err

    def _lock_in_key_order(self, project, names, *conditions, shared=()):
        """Locks the project's records of `names`, and those matching any of
        `conditions`, for update, and those of `shared` (unless locked for
        update) for share, all in the order of their ids. On SQLite the
        transaction's write lock, taken here, holds the whole file, and no
        record is asked for."""
        if self._db.connection().dialect.name == "sqlite":
            self._hold_write_lock()
            return
        exclusive = self._ids_of(project, names)
        for condition in conditions:
            exclusive.update(self._db.scalars(select(SQLMFeature.id).where(SQLMFeature.project_id == project, condition)).all())
        modes = {feature_id: True for feature_id in self._ids_of(project, shared)}
        modes.update((feature_id, False) for feature_id in exclusive)
        ordered_ids = sorted(modes)
        # Runs of one mode, in batches, in ascending order: the order of the
        # whole is kept.
        start = 0
        while start < len(ordered_ids):
            end = start + 1
            while end < len(ordered_ids) and end - start < 500 and modes[ordered_ids[end]] == modes[ordered_ids[start]]:
                end += 1
            stmt = (
                select(SQLMFeature.id)
                .where(SQLMFeature.project_id == project, SQLMFeature.id.in_(ordered_ids[start:end]))
                .order_by(SQLMFeature.id)
                .with_for_update(read=modes[ordered_ids[start]])
            )
            self._db.execute(stmt).all()
            start = end

    def _ids_of(self, project, names):
        ids = set()
        ordered = sorted(set(names))
        for start in range(0, len(ordered), 500):
            stmt = select(SQLMFeature.id).where(
                SQLMFeature.project_id == project, SQLMFeature.name.in_(ordered[start:start + 500]))
            ids.update(self._db.scalars(stmt).all())
        return ids

    def _alter_properties(self, name, details, project, feature_results):
        try:
            alterations = details.get("alterations") or {}
            record = self._db.scalars(self._feature_in_project(name, project).limit(1)).first()
            if record is None:
                if details.get("if_exists"):
                    feature_results[name] = ("SKIPPED", "Feature skipped as not exists")
                    return False
                feature_results[name] = ("NOT_FOUND", "Feature not found")
            else:
                for property_name, value in alterations.items():
                    self._set_property(record, name, property_name.lower(), _literal_text(value))
                feature_results[name] = ("ALTERED", "Feature successfully altered")
            self._db.flush()
            return record is not None
        except Exception as err:
            self._db.rollback()
            logger.exception("Error while altering feature", feature_name=name)
            if isinstance(err, (UserException, ApplicationException)):
                raise
            raise ApplicationException("FEATURE-ALTER-FAILED", f"Failed to alter feature '{name}': {err}") from err

    @staticmethod
    def _set_property(record, feature_name, property_name, value):
        if property_name == "status" and value not in _STATUS_TEXTS:
            # Every read of the feature turns its status into a member: any
            # other text would leave the feature unreadable.
            raise UserException(
                "INVALID-FEATURE-STATUS",
                f"Status '{value}' is not valid for feature '{feature_name}'. "
                f"Valid statuses are: {', '.join(_STATUS_TEXTS)}.",
            )
        if property_name in ("description", "status"):
            setattr(record, property_name, value)
        elif property_name == "position_info":
            # A new mapping, so that the change of the JSON column is written.
            record.meta = {**(record.meta or {}), "position_info": value}
        else:
            logger.error("Invalid property for ALTER FEATURE", property_name=property_name, feature_name=feature_name)
            raise UserException(
                "INVALID-FEATURE-PROPERTY",
                f"Property '{property_name}' cannot be altered. Valid properties are: description, status.",
            )

    # ------------------------------------------------------ position moves

    def _move(self, name, positions, project, feature_results):
        # Imported here: it brings numpy and pandas, which only moves need.
        from velmora._engine.shared.utils import get_namespace

        namespace = get_namespace(name)[0]
        in_namespace = and_(SQLMFeature.project_id == project, _starts_with(SQLMFeature.name, namespace + "."))
        try:
            for entry in positions:
                kind = entry[0]
                parameter = entry[1] if len(entry) >= 2 else None
                new_position = self._new_position(kind, parameter, in_namespace)
                feature_results[name] = ("NEW_POSITION", str(new_position))
                self._update_position(name, new_position)
        except Exception as err:
            self._db.rollback()
            logger.exception("Error while altering feature position", feature_name=name)
            raise UserException("FEATURE-ALTER-POSITION-FAILED", f"Failed to alter feature '{name}'.") from err

    def _first_position(self, in_namespace, *conditions, order):
        stmt = select(SQLMFeature.position).where(in_namespace, *conditions).order_by(order).limit(1)
        return self._db.execute(stmt).scalar_one_or_none()

    def _new_position(self, kind, parameter, in_namespace):
        position = SQLMFeature.position
        if kind == "FIRST":
            # Features without a position never count as the highest one.
            highest = self._first_position(in_namespace, order=nulls_last(desc(position)))
            return (highest or 0) + 1
        if kind == "LAST":
            lowest = self._first_position(in_namespace, position > 0, order=asc(position))
            return (2 if lowest is None else lowest) / 2
        if kind in ("AFTER", "BEFORE"):
            reference = None if parameter is None else str(parameter)
            stmt = select(position).where(in_namespace, SQLMFeature.name == reference)
            ref_position = self._db.execute(stmt).scalar_one()
            if ref_position is None:
                raise UserException("FEATURE-ALTER-POSITION-REF", f"Reference feature '{reference}' has no position")
            if kind == "AFTER":
                next_lower = self._first_position(in_namespace, position < ref_position, order=desc(position))
                return (ref_position + (next_lower or 0)) / 2
            next_higher = self._first_position(in_namespace, position > ref_position, order=asc(position))
            return (ref_position + (next_higher or ref_position * 2)) / 2
        if kind in ("POSITION", "ABSOLUTE"):
            place = 0 if parameter is None else int(parameter)
            if place < 0:
                raise ValueError(f"a place counts from 0, not {place}")
            stmt = select(position).where(in_namespace, position > 0).order_by(desc(position)).limit(place + 1)
            sorted_positions = self._db.execute(stmt).scalars().all()
            count = len(sorted_positions)
            if place > count:
                return sorted_positions[-1] / 2 if sorted_positions else 1
            next_higher = sorted_positions[place - 1]
            next_lower = sorted_positions[place] if place < count else 0
            return (next_higher + next_lower) / 2
        return None

    # ------------------------------------------------------------- hooks

    def get_downstream_of(self, name, max_depth=99):
        raise NotImplementedError("Subclasses must implement get_downstream_of()")

    def _downstream_of_any(self, names, max_depth=99):
        """The names that `get_downstream_of` gives for any of `names`, as a
        set. A store that can answer for all names at once overrides it: a
        drop of a long chain asks about every feature of the chain."""
        found = set()
        for name in names:
            found.update(self.get_downstream_of(name, max_depth))
        return found

    def _update_position(self, feature_name, new_position):
        raise NotImplementedError("Subclasses must implement _update_position()")

    def _check_session_integrity(self, feature_name, expected_identity_map_count):
        raise NotImplementedError("Subclasses must implement _check_session_integrity()")

    # -------------------------------------------------- session control

    @_database_errors("SQL-ERROR", "SQLAlchemyError")
    def begin_read_snapshot(self):
        """For a request that writes nothing: every read of the store from now
        on sees the state of the first one, until `end_read_snapshot`. Each
        statement otherwise sees what was committed when it ran (PostgreSQL's
        READ COMMITTED; SQLite outside a transaction), so the records of two
        features, or a feature and its computed record, could come from
        before and after another request's commit. True when opened; False
        when the session is inside work of its own already, which is left as
        it is, or the database offers no such read here."""
        connection_dialect = self._db.get_bind().dialect.name
        if connection_dialect == "postgresql":
            if self._db.in_transaction():
                return False
            # The first statement of the transaction: the snapshot is taken
            # at the first read after it.
            self._db.connection().exec_driver_sql("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY")
            return True
        if connection_dialect == "sqlite":
            if self._db.new or self._db.dirty or self._db.deleted:
                return False
            connection = self._db.connection()
            if getattr(connection.connection.driver_connection, "in_transaction", True):
                return False
            # Only in WAL mode does a reader's transaction leave writers free
            # to commit; with a rollback journal it would hold them off.
            if str(_first_value_on_driver(connection, "PRAGMA journal_mode")).lower() != "wal":
                return False
            _first_value_on_driver(connection, "BEGIN")
            return True
        return False

    @_database_errors("SQL-ERROR", "SQLAlchemyError")
    def end_read_snapshot(self):
        """Ends the transaction that `begin_read_snapshot` opened: it holds
        reads only."""
        self.rollback()

    @_database_errors("SQL-ERROR", "SQLAlchemyError")
    def flush(self):
        self._db.flush()

    @_database_errors("SQL-ERROR", "SQLAlchemyError")
    def commit(self):
        self._records_read.clear()
        self._db.commit()

    @_database_errors("SQL-ERROR", "SQLAlchemyError")
    def rollback(self):
        self._records_read.clear()
        self._db.rollback()


class DatabaseRegistryStore(SQLAlchemyRegistryStore):
    """The registry store on any database SQLAlchemy reaches, through a
    session of the host's (`DatabaseRegistryStore(session)`) or one of its
    own opened from a URL (`DatabaseRegistryStore.connect(url)`, ended by
    `close`)."""

    _engine = None

    @classmethod
    def connect(cls, url, **engine_options):
        """A store on the database at the SQLAlchemy `url`, with the registry's
        tables created where missing."""
        engine = create_engine(url, **engine_options)
        try:
            create_registry_tables(engine)
        except BaseException:
            engine.dispose()
            raise
        store = cls(Session(engine))
        store._engine = engine
        return store

    @_reads
    @_database_errors("SQL-ERROR", "SQLAlchemyError")
    def get_downstream_of(self, name, max_depth=99):
        """The stored features of the project whose dependencies hold `name`
        less than `max_depth` levels below their deepest dependency."""
        return self._names_of_ids(self._downstream_ids([name], max_depth))

    def _downstream_of_any(self, names, max_depth=99):
        return set(self._names_of_ids(self._downstream_ids(names, max_depth)))

    def _downstream_ids(self, names, max_depth):
        """The ids of the computed records that hold any of `names` less than
        `max_depth` levels below their deepest dependency, in the records'
        order; one read of the project's records for all names."""
        names = set(names)
        project = current_project_id()
        rows = self._db.execute(
            select(SQLMFeatureComputed.id, SQLMFeatureComputed.dependencies).where(
                SQLMFeatureComputed.project_id == project
            )
        ).all()
        kept_ids = []
        for feature_id, dependencies in rows:
            if isinstance(dependencies, str):
                dependencies = json.loads(dependencies)
            if not dependencies:
                continue
            # Whichever is shorter is walked: a drop may name thousands.
            if len(names) < len(dependencies):
                held = [dependencies[name] for name in names if name in dependencies]
            else:
                held = [depth for key, depth in dependencies.items() if key in names]
            if not held:
                continue
            largest_depth = max(int(depth) for depth in dependencies.values())
            if any(largest_depth - int(depth) < max_depth for depth in held):
                kept_ids.append(feature_id)
        return kept_ids

    def _names_of_ids(self, feature_ids):
        """The names of the project's features with these ids, in the ids'
        order; an id without a feature is left out."""
        project = current_project_id()
        by_id = {}
        # Bounded batches keep every statement within SQLite's limit on
        # bound parameters.
        for start in range(0, len(feature_ids), 500):
            batch = feature_ids[start:start + 500]
            stmt = select(SQLMFeature.id, SQLMFeature.name).where(
                SQLMFeature.project_id == project, SQLMFeature.id.in_(batch)
            )
            for feature_id, name in self._db.execute(stmt).all():
                by_id.setdefault(feature_id, name)
        return [by_id[feature_id] for feature_id in feature_ids if feature_id in by_id]

    def _update_position(self, feature_name, new_position):
        self._db.execute(
            text("UPDATE features SET position = :position WHERE name = :name AND project_id = :project_id"),
            {"position": new_position, "name": feature_name, "project_id": current_project_id()},
        )

    def _check_session_integrity(self, feature_name, expected_identity_map_count):
        """Nothing to check: every write goes through this store's one session."""

    def close(self):
        """Ends the session and the engine that `connect` opened; a session
        that the host lent stays open, as it is the host's."""
        if self._engine is not None:
            self._db.close()
            self._engine.dispose()
