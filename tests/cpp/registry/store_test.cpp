/*
 * Checks how a store bound to the current scope is found and driven through the registry store
 * interface. One test double implements that interface over two maps; the other is a plain object
 * that is reached by method name, gives scripted answers and records its calls. A test binds a
 * double with registry_store_scope, fetches it with current_registry_store and then calls the
 * result. Bindings and pending read snapshots live in context state shared between tests, so the
 * fixture resets it before each one.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "registry/store.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/request_context.hpp"

namespace velmora {
namespace {

// A registry in memory with one open transaction: writes go to the working
// copy, commit keeps them, rollback returns to the last commit.
class MemoryRegistryStore final : public RegistryStore {
public:
    // Reads see uncommitted writes, since they look in the working copy. The stored pointer itself
    // is returned, and an unknown name gives null.
    FeaturePtr get_feature(const std::string& name) override {
        auto it = working_.find(name);
        return it == working_.end() ? nullptr : it->second;
    }
    bool is_feature(const std::string& name) override { return working_.count(name) > 0; }

    // A name already present gets an ERROR outcome and keeps its old feature, while the loop goes
    // on with the rest; nothing is rolled back here. Outcomes follow the order of all_items.
    FeatureOutcomes persist_features(const LocalFeaturesPtr& features) override {
        FeatureOutcomes out;
        for (const auto& [name, feature] : features->all_items()) {
            if (working_.count(name)) {
                out.emplace_back(name, FeatureOutcome{"ERROR", "Feature raised error as already exists"});
                continue;
            }
            working_[name] = feature;
            out.emplace_back(name, FeatureOutcome{"CREATED", "Feature created as not exists"});
        }
        return out;
    }

    FeatureOutcomes drop_features(const Dict& features) override {
        FeatureOutcomes out;
        for (const auto& [name, details] : features.items()) {
            // erase returns the number of entries removed, 0 or 1 for a map, so one call both
            // deletes and tells whether the name was there.
            const bool found = working_.erase(name.as_str()) > 0;
            out.emplace_back(name.as_str(), found ? FeatureOutcome{"DELETED", "Feature successfully deleted"}
                                                  : FeatureOutcome{"SKIPPED", "Feature skipped as not exists"});
        }
        return out;
    }

    FeatureOutcomes alter_features(const Dict& features) override {
        FeatureOutcomes out;
        for (const auto& [name, details] : features.items()) {
            // The feature is copied before the change because the committed map may hold the same
            // pointer; editing it in place would alter the committed state too, and rollback could
            // not bring the old description back. An unknown name makes at() throw instead of
            // giving an outcome.
            FeaturePtr copy = working_.at(name.as_str())->model_copy(Dict());
            copy->set_field("description", details.as_dict().get_or(Value("alterations")).as_dict().get_or(Value("description")));
            working_[name.as_str()] = copy;
            out.emplace_back(name.as_str(), FeatureOutcome{"ALTERED", "Feature successfully altered"});
        }
        return out;
    }

    // The depth argument is ignored: only direct dependents are found, listed in name order
    // because the map is sorted. Features without dependencies are passed over.
    std::vector<std::string> get_downstream_of(const std::string& name, int64_t) override {
        std::vector<std::string> out;
        for (const auto& [other, feature] : working_)
            if (feature->dependencies && feature->dependencies->contains(Value(name)))
                out.push_back(other);
        return out;
    }

    void flush() override {}
    // Copies the map of pointers, not the features behind them, so after a commit both maps share
    // every feature.
    void commit() override { committed_ = working_; }
    void rollback() override { working_ = committed_; }

private:
    // A feature reachable from these maps must be replaced, not modified, or the two states stop
    // being independent.
    std::map<std::string, FeaturePtr> working_, committed_;
};

// A store seen only through its methods, as the host's stores are: answers
// are scripted per method, calls are recorded.
class ScriptedStore final : public Object {
public:
    std::string type_name() const override { return "ScriptedStore"; }
    // A name scripted to fail counts as present, just like one with an answer; only names in
    // neither set are reported as missing. The value handed out is a mere marker, as calls go
    // through call_method.
    bool get_attr(std::string_view name, Value& out) const override {
        if (!answers.count(std::string(name)) && !failing.count(std::string(name))) return false;
        out = Value(true);
        return true;
    }
    Value call_method(std::string_view name, const ValueList& args, const Dict&) override {
        // Recorded before anything can throw, so a failed call is listed too. The test of a
        // failing snapshot relies on this to see that it was tried exactly once.
        calls.emplace_back(std::string(name), args);
        // Failure wins over an answer scripted for the same name.
        if (failing.count(std::string(name))) throw ApplicationException("SQL-ERROR", "the database is gone");
        auto it = answers.find(std::string(name));
        if (it == answers.end()) throw AttributeError(std::string(name));
        return it->second;
    }
    std::vector<std::string> called() const {
        std::vector<std::string> out;
        for (const auto& call : calls) out.push_back(call.first);
        return out;
    }
    // Answers are looked up at call time, so a test may replace them after the store has been
    // bound and fetched.
    std::map<std::string, Value> answers;
    std::set<std::string> failing;
    std::vector<std::pair<std::string, ValueList>> calls;
};

FeaturePtr feature(const std::string& name, Value dependencies = Value()) {
    auto f = std::make_shared<Feature>(name, "ADD");
    f->set_field("dependencies", dependencies);
    return f;
}

// The form in which a scripted store reports one feature's outcome: a tuple of exactly two texts.
Value pair(const char* status, const char* message) { return Value::tuple({Value(status), Value(message)}); }

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override { reset_context_state(); }
};

TEST_F(RegistryStoreTest, TheBoundEngineStoreIsTheCurrentOneForItsScope) {
    EXPECT_EQ(current_registry_store(), nullptr);
    auto outer = std::make_shared<MemoryRegistryStore>();
    auto inner = std::make_shared<MemoryRegistryStore>();
    {
        // The binding lasts as long as this object and its end restores the previous one, so it
        // has to be a named local; a temporary would unbind at the end of the statement.
        ContextBinding bind_outer = registry_store_scope(Value(outer));
        EXPECT_EQ(current_registry_store(), outer);
        {
            ContextBinding bind_inner = registry_store_scope(Value(inner));
            EXPECT_EQ(current_registry_store(), inner);
        }
        EXPECT_EQ(current_registry_store(), outer);
    }
    EXPECT_EQ(current_registry_store(), nullptr);
}

TEST_F(RegistryStoreTest, StatementsDriveAnEngineStoreThroughTheInterface) {
    auto memory = std::make_shared<MemoryRegistryStore>();
    ContextBinding bound = registry_store_scope(Value(memory));
    RegistryStorePtr store = current_registry_store();

    auto created = std::make_shared<LocalFeatures>();
    // B goes in before A so that insertion order and name order differ, which gives the order
    // check below its meaning.
    created->set("VL.S.B", feature("VL.S.B"));
    created->set("VL.S.A", feature("VL.S.A", make_dict({{"VL.S.B", Value(1)}})));
    FeatureOutcomes outcomes = store->persist_features(created);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].first, "VL.S.B");  // handling order, not name order
    EXPECT_EQ(outcomes[1].second, (FeatureOutcome{"CREATED", "Feature created as not exists"}));
    // This is the state that the rollback at the end returns to; without it, B would be gone after
    // the rollback.
    store->commit();

    EXPECT_EQ(store->get_downstream_of("VL.S.B", kDefaultDownstreamDepth), std::vector<std::string>{"VL.S.A"});
    Dict alter;
    alter.set(Value("VL.S.A"), make_dict({{"alterations", make_dict({{"description", Value("it's")}})}}));
    EXPECT_EQ(store->alter_features(alter)[0].second.status, "ALTERED");
    Dict drop;
    drop.set(Value("VL.S.B"), make_dict({{"if_exists", Value(false)}}));
    EXPECT_EQ(store->drop_features(drop)[0].second.status, "DELETED");
    EXPECT_EQ(store->get_feature("VL.S.A")->description, "it's");
    EXPECT_FALSE(store->is_feature("VL.S.B"));

    store->rollback();
    EXPECT_TRUE(store->is_feature("VL.S.B"));
    // The committed map still points to the feature as it was before the alteration, which was
    // made on a copy.
    EXPECT_FALSE(store->get_feature("VL.S.A")->description.has_value());
}

TEST_F(RegistryStoreTest, AnyOtherBoundObjectIsCalledByMethodName) {
    auto scripted = std::make_shared<ScriptedStore>();
    FeaturePtr stored = feature("VL.S.A");
    Value persisted = Value::dict();
    // Z precedes A on purpose: an adapter that sorted the outcomes by name would fail the checks
    // below.
    persisted.as_dict().set(Value("VL.S.Z"), pair("CREATED", "Feature created as not exists"));
    persisted.as_dict().set(Value("VL.S.A"), pair("SKIPPED", "Feature skipped as already exists"));
    scripted->answers = {
        {"get_feature", Value(stored)},
        {"is_feature", Value(true)},
        {"persist_features", persisted},
        {"get_downstream_of", Value::list({Value("VL.S.C")})},
        {"commit", Value()},
    };
    ContextBinding bound = registry_store_scope(Value(scripted));
    RegistryStorePtr store = current_registry_store();
    ASSERT_NE(store, nullptr);

    EXPECT_EQ(store->get_feature("VL.S.A"), stored);  // the very object, not a copy
    EXPECT_TRUE(store->is_feature("VL.S.A"));
    auto container = std::make_shared<LocalFeatures>();
    FeatureOutcomes outcomes = store->persist_features(container);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0], (std::pair<std::string, FeatureOutcome>{"VL.S.Z", {"CREATED", "Feature created as not exists"}}));
    EXPECT_EQ(outcomes[1].second.status, "SKIPPED");
    EXPECT_EQ(store->get_downstream_of("VL.S.A", 7), std::vector<std::string>{"VL.S.C"});
    store->commit();

    // Five interface calls gave five recorded calls, so binding and fetching the store called
    // nothing on the object, and with no pending snapshot the reads did not ask for one.
    ASSERT_EQ(scripted->calls.size(), 5u);
    EXPECT_EQ(scripted->calls[2].second[0].as_object(), container);  // the container itself crosses
    EXPECT_EQ(scripted->calls[3].first, "get_downstream_of");
    EXPECT_EQ(scripted->calls[3].second, (ValueList{Value("VL.S.A"), Value(7)}));
    EXPECT_EQ(scripted->calls[4].first, "commit");

    // A method the object lacks fails as the object fails.
    EXPECT_THROW(store->rollback(), AttributeError);
}

TEST_F(RegistryStoreTest, APendingReadSnapshotOpensAtTheFirstReadAndOnlyThen) {
    auto scripted = std::make_shared<ScriptedStore>();
    // The empty value scripted for get_feature stands for no such feature and is read back as a
    // null pointer.
    scripted->answers = {{"begin_read_snapshot", Value(true)}, {"is_feature", Value(true)}, {"get_feature", Value()}};
    ContextBinding bound = registry_store_scope(Value(scripted));
    RegistryStorePtr store = current_registry_store();
    {
        // Creating the pending snapshot calls nothing on the store. It also affects a store
        // fetched earlier, as here.
        PendingReadSnapshot pending;
        EXPECT_TRUE(scripted->calls.empty());
        EXPECT_EQ(pending.opened(), nullptr);
        EXPECT_TRUE(store->is_feature("VL.S.A"));
        EXPECT_EQ(store->get_feature("VL.S.A"), nullptr);
        // The snapshot is asked for once, ahead of the first read; the second read goes straight
        // through.
        EXPECT_EQ(scripted->called(), (std::vector<std::string>{"begin_read_snapshot", "is_feature", "get_feature"}));
        EXPECT_NE(pending.opened(), nullptr);
    }
    // Drops the calls recorded so far, so that only the read made after the pending snapshot's
    // scope is counted.
    scripted->calls.clear();
    EXPECT_TRUE(store->is_feature("VL.S.A"));
    EXPECT_EQ(scripted->called(), std::vector<std::string>{"is_feature"});

    // A store that keeps its reads as they are: nothing opened, nothing to end.
    scripted->answers["begin_read_snapshot"] = Value(false);
    scripted->answers["get_downstream_of"] = Value::list();
    scripted->calls.clear();
    // An answer of false settles the matter as well: two reads follow, but begin_read_snapshot is
    // called only once and opened() stays null.
    PendingReadSnapshot pending;
    store->get_downstream_of("VL.S.A", 1);
    store->get_downstream_of("VL.S.A", 1);
    EXPECT_EQ(scripted->called(),
              (std::vector<std::string>{"begin_read_snapshot", "get_downstream_of", "get_downstream_of"}));
    EXPECT_EQ(pending.opened(), nullptr);
}

TEST_F(RegistryStoreTest, AFailureToOpenTheSnapshotReachesTheReadAndIsNotRetried) {
    auto scripted = std::make_shared<ScriptedStore>();
    scripted->answers = {{"is_feature", Value(true)}};
    scripted->failing = {"begin_read_snapshot"};
    ContextBinding bound = registry_store_scope(Value(scripted));
    RegistryStorePtr store = current_registry_store();
    PendingReadSnapshot pending;
    // The error comes out of the read that triggered the opening, before is_feature reaches the
    // object. The single is_feature in the recorded calls therefore belongs to the second read.
    EXPECT_THROW(store->is_feature("VL.S.A"), ApplicationException);
    EXPECT_TRUE(store->is_feature("VL.S.A"));
    EXPECT_EQ(scripted->called(), (std::vector<std::string>{"begin_read_snapshot", "is_feature"}));
    EXPECT_EQ(pending.opened(), nullptr);
}

TEST_F(RegistryStoreTest, ABoundValueThatIsNoStoreOpensNoSnapshotAndIsRefusedWhereReadAsAStore) {
    ContextBinding bound = registry_store_scope(Value("sqlite:///registry.db"));
    PendingReadSnapshot pending;
    // With a text bound instead of a store, opening is a silent no-op, while fetching the store
    // from the same binding throws.
    EXPECT_NO_THROW(open_pending_read_snapshot());
    EXPECT_EQ(pending.opened(), nullptr);
    EXPECT_THROW(current_registry_store(), ApplicationException);
}

TEST_F(RegistryStoreTest, AnswersOfTheWrongShapeAreRefused) {
    auto scripted = std::make_shared<ScriptedStore>();
    ContextBinding bound = registry_store_scope(Value(scripted));
    RegistryStorePtr store = current_registry_store();

    scripted->answers["get_feature"] = Value();
    EXPECT_EQ(store->get_feature("VL.S.A"), nullptr);
    // Null is a valid answer and means not found; a text is neither null nor a feature, so it is a
    // type error.
    scripted->answers["get_feature"] = Value("VL.S.A");
    EXPECT_THROW(store->get_feature("VL.S.A"), TypeError);

    Value three = Value::dict();
    three.as_dict().set(Value("VL.S.A"), Value::tuple({Value("DELETED"), Value("x"), Value("y")}));
    Value not_text = Value::dict();
    not_text.as_dict().set(Value("VL.S.A"), Value::tuple({Value("DELETED"), Value(1)}));
    // Three ways to be wrong: no dict at all, a tuple of three instead of two, and a message that
    // is a number. The dict passed in is empty, so the refusal can only concern the answer.
    for (const Value& answer : {Value::list(), three, not_text}) {
        scripted->answers["drop_features"] = answer;
        EXPECT_THROW(store->drop_features(Dict()), TypeError) << answer.type_name();
    }
    // The list itself is acceptable here; its element is refused for being a number instead of a
    // name.
    scripted->answers["get_downstream_of"] = Value::list({Value(1)});
    EXPECT_THROW(store->get_downstream_of("VL.S.A", 1), TypeError);
}

TEST_F(RegistryStoreTest, ABoundValueThatIsNoObjectIsRefused) {
    ContextBinding bound = registry_store_scope(Value("sqlite:///registry.db"));
    try {
        current_registry_store();
        // Reached only if nothing was thrown; without it the test would pass silently in that
        // case.
        FAIL() << "expected REGISTRY-STORE-UNSUPPORTED";
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "REGISTRY-STORE-UNSUPPORTED");
        EXPECT_EQ(e.message(), "The bound registry store is a str, not a registry store");
    }
}

TEST_F(RegistryStoreTest, OutcomesReadBackAsTheHostWritesThem) {
    // B before A again, so the comparison after the round trip also covers the order. The message
    // is carried as plain text, even when it looks like a number, as 2.5 does.
    FeatureOutcomes outcomes{{"VL.S.B", {"NEW_POSITION", "2.5"}}, {"VL.S.A", {"ALTERED", "Feature successfully altered"}}};
    Value written = outcomes_to_value(outcomes);
    EXPECT_EQ(written.as_dict().get_or(Value("VL.S.B")), pair("NEW_POSITION", "2.5"));
    EXPECT_EQ(outcomes_from_value(written), outcomes);
}

}  // namespace
}  // namespace velmora
