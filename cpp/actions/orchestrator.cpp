#include "actions/orchestrator.hpp"

#include <chrono>
#include <cstdio>
#include <random>
#include <unordered_set>

#include "actions/action_seams.hpp"
#include "actions/action_support.hpp"
#include "actions/base_container.hpp"
#include "actions/feature_statements.hpp"
#include "actions/select_features.hpp"
#include "parser/bridge/native_parse.hpp"
#include "parser/bridge/source_positions.hpp"
#include "parser/query_text.hpp"
#include "parser/syntax_policy.hpp"
#include "registry/store.hpp"
#include "shared/context_var.hpp"
#include "shared/credentials.hpp"
#include "shared/errors.hpp"
#include "shared/events.hpp"
#include "shared/format_settings.hpp"
#include "shared/deferred_text.hpp"
#include "shared/host_container.hpp"
#include "shared/host_interrupt.hpp"
#include "shared/json_writer.hpp"
#include "shared/log.hpp"
#include "shared/output_data.hpp"
#include "shared/output_dump.hpp"
#include "shared/printed.hpp"
#include "shared/regex.hpp"
#include "shared/request_context.hpp"
#include "shared/string_utils.hpp"
#include "shared/trace.hpp"

namespace velmora {

namespace {

// True while the request re-runs its formatted text: that run must not
// format again. Kept per request, so that one request's re-run never stops
// another from formatting (the process-wide settings stay as the host set them).
const ContextVar cv_format_rerun("cv_format_rerun", ContextOwner::ENGINE, Value(false));

// The statements of the request as the parse event carries them.
class ParsedStatements : public Object {
public:
    explicit ParsedStatements(Value records) : records_(std::move(records)) {}
    std::string type_name() const override { return "AntlrActions"; }
    bool get_attr(std::string_view name, Value& out) const override {
        if (name != "actions") return false;
        out = records_;
        return true;
    }
    void for_each_value(const std::function<void(const Value&)>& visit) const override { visit(records_); }
    void clear_values() override { records_ = Value(); }

private:
    Value records_;
};

Value attribute_of(const Value& object, std::string_view name) {
    Value out;
    if (object.is_object() && object.as_object()->get_attr(name, out)) return out;
    throw AttributeError("'" + object.type_name() + "' object has no attribute '" + std::string(name) + "'");
}

std::string uuid4() {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<uint64_t> draw;
    uint64_t hi = draw(engine), lo = draw(engine);
    hi = (hi & 0xffffffffffff0fffULL) | 0x0000000000004000ULL;  // version 4
    lo = (lo & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;  // RFC 4122 variant
    // The 32 hexadecimal digits of hi and lo in order, grouped 8-4-4-4-12.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(36, '-');
    size_t at = 0;
    for (int i = 0; i < 32; ++i) {
        if (at == 8 || at == 13 || at == 18 || at == 23) ++at;
        const uint64_t word = i < 16 ? hi : lo;
        text[at++] = kDigits[(word >> (60 - 4 * (i % 16))) & 0xf];
    }
    return text;
}

// Whether an entry of the output data is a level of steps (not its metadata
// or warnings).
bool is_step_level(const Value& key) {
    return !(key.is_str() && (key.as_str() == "metadata" || key.as_str() == "warnings"));
}

// Every level of the output data with the names of its outputs, in order.
Value step_index_of(const Value& data) {
    Value index = Value::dict();
    if (!data.is_dict()) return index;
    for (const auto& [key, level] : data.as_dict().items()) {
        if (!is_step_level(key)) continue;
        if (!level.is_dict())
            throw ApplicationException("STEP-INDEX-INVALID-TYPE", "Invalid type for " + py_str(key) + ": " + level.type_name());
        Value names = Value::list();
        for (const auto& [name, _] : level.as_dict().items()) names.items().push_back(name);
        index.as_dict().set(key, names);
    }
    return index;
}

// The same, read in place when the host holds the output data: only the
// names are read, where a copy of the whole data would convert every output.
Value step_index() {
    const Value data = get_output_data();
    HostContainer* host = host_container_of(data, HostContainer::Shape::Map);
    if (!host) return step_index_of(read_output_data());
    Value index = Value::dict();
    for (const Value& key : host->keys()) {
        if (!is_step_level(key)) continue;
        Value level;
        host->lookup(key, level);
        HostContainer* outputs = host_container_of(level, HostContainer::Shape::Map);
        // A level of another form is named in the copy's terms, as before.
        if (!outputs) return step_index_of(read_output_data());
        index.as_dict().set(key, Value::list(outputs->keys()));
    }
    return index;
}

// Whether the cleaned text opens with a FORMAT statement. Only a text whose
// first symbol is a space, an "F" or beyond ASCII can: any other settles it
// without running the pattern.
bool opens_with_format(std::string_view cleaned) {
    static const Regex format_start(R"(\s*FORMAT\b)", Regex::IGNORECASE);
    if (cleaned.empty()) return false;
    const unsigned char first = static_cast<unsigned char>(cleaned.front());
    const bool may_open = first >= 0x80 || first == 'F' || first == 'f' || (first >= 9 && first <= 13) ||
                          (first >= 28 && first <= 32);
    return may_open && format_start.match(cleaned).has_value();
}

Value call_hook(const Value& hook, const Value& argument) {
    if (!hook.is_object()) throw TypeError("'" + hook.type_name() + "' object is not callable");
    return hook.as_object()->call({argument}, Dict());
}

// ------------------------------------------------------------------ the statement kinds

bool holds_feature_statements(const AntlrActions& actions) {
    for (const auto& action : actions.actions) {
        switch (action->get_action_type()) {
            case OlvexActionType::CREATE_FEATURE:
            case OlvexActionType::ALTER_FEATURE:
            case OlvexActionType::ALTER_FEATURES:
            case OlvexActionType::DROP_FEATURE:
            case OlvexActionType::DROP_FEATURES:
                return true;
            case OlvexActionType::CREATE_FEATURES:
                if (!action->is_temporary_create()) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

// How many requests this thread is inside: the nested requests (the
// metaprogramming step's, a re-run of a formatted text, a check of a
// definition) read in the transaction of the one they serve.
thread_local int request_depth = 0;

class RequestDepth {
public:
    RequestDepth() { ++request_depth; }
    ~RequestDepth() { --request_depth; }
    RequestDepth(const RequestDepth&) = delete;
    RequestDepth& operator=(const RequestDepth&) = delete;
};

// The reads of an outermost request that writes nothing see one state of
// the registry, from its first read to its end: a SELECT that read one
// feature before another request's replacement committed and the next one
// after it answered with a mix that no serial order gives. Writers keep
// their own transactions, in which they lock and re-read what they change.
// The snapshot is opened by the request's first read of the registry, which
// may be one of its metaprogramming step, before its statements are known;
// a request that reads no stored feature never calls the store.
class ReadSnapshot {
public:
    ReadSnapshot() {
        if (request_depth == 1) pending_.emplace();
    }
    // The request's statements known. A writer ends here what its
    // metaprogramming step's reads opened, and works in a transaction of
    // its own.
    void begin(bool writes) {
        if (!pending_) return;
        if (!writes) {
            // A bound value that is no store is refused here, as ever.
            current_registry_store();
            return;
        }
        const RegistryStorePtr store = pending_->opened();
        pending_.reset();
        if (store) store->end_read_snapshot();
    }
    // Ended whatever the outcome: a snapshot left open would keep the
    // session's later requests from seeing what others commit.
    ~ReadSnapshot() {
        if (!pending_) return;
        const RegistryStorePtr store = pending_->opened();
        pending_.reset();
        if (!store) return;
        try {
            store->end_read_snapshot();
        } catch (...) {
            log(ORCHESTRATOR_MODULE, LogLevel::ERROR, "Ending the read snapshot of a request failed", Value::dict(),
                true);
        }
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    std::optional<PendingReadSnapshot> pending_;
};

// Refuses, before any action runs, a request holding statements whose action
// this build does not have, so that no statement of it is half answered.
void refuse_unavailable_statements(const AntlrActions& actions, const ActionSeams& seams, bool explain,
                                   bool explain_parsing, bool prepared) {
    if (prepared) {
        if (!seams.prepare_prepared_statement) refuse_unavailable_action("PREPARE_PREPARED_STATEMENT");
        return;
    }
    if (explain_parsing) return;
    if (holds_feature_statements(actions) && !seams.feature_statements)
        refuse_unavailable_action("CREATE/ALTER/DROP FEATURES");
    if (actions.any_of_type(OlvexActionType::SHOW_ENTITIES) && !seams.show_entities) refuse_unavailable_action("SHOW");
    if (actions.any_of_type(OlvexActionType::SHOW_CREATE_FEATURES) && !seams.show_create_features)
        refuse_unavailable_action("SHOW CREATE FEATURES");
    if (actions.any_of_type(OlvexActionType::DESCRIBE) && !seams.describe) refuse_unavailable_action("DESCRIBE");
    if (explain && !seams.generate_query_sql_to_return_static_data) refuse_unavailable_action("EXPLAIN");
}

// Where the text writes the unknown name that a DESCRIBE or SHOW CREATE
// statement lists: those statements keep the names alone, and the lookup
// that refuses one knows nothing of the text.
Value location_of_listed_name(const AntlrActions& actions, const std::string& query, const std::string& message) {
    const std::pair<OlvexActionType, const char*> listings[] = {{OlvexActionType::DESCRIBE, "entities"},
                                                               {OlvexActionType::SHOW_CREATE_FEATURES, "features"}};
    for (const auto& [kind, key] : listings)
        for (const AntlrActionPtr& action : actions.where_type(kind).actions) {
            const Value names = action->get(Value(key));
            if (!names.is_sequence()) continue;
            for (const Value& name : names.items()) {
                if (!name.is_str() || !refuses_unknown_feature(message, name.as_str())) continue;
                // The positions are those of the cleaned text that was parsed.
                return location_of_written_name(clean_query(query), name.as_str());
            }
        }
    return Value();
}

void run_if_installed(const StatementAction& action, const ActionCall& call) {
    if (action) action(call);
}

// The actions, one call per statement kind, in this fixed order whatever the
// order of the statements in the text; each takes the statements of its kind.
void run_statement_actions(const ActionCall& call, const ActionSeams& seams) {
    // The feature statements' changes are committed once every statement of
    // the request has run.
    DeferredFeatureCommit commit;
    {
        Span span(ORCHESTRATOR_MODULE, "select_features_action");
        select_features(call.actions, call.language, call.feature_details, std::optional(call.options), call.debug_mode,
                        call.reference, call.features_non_affected, call.transform_funcs);
    }
    {
        Span span(ORCHESTRATOR_MODULE, "feature_statements_action");
        run_if_installed(seams.feature_statements, call);
    }
    run_if_installed(seams.show_entities, call);
    run_if_installed(seams.show_create_features, call);
    run_if_installed(seams.describe, call);
    commit.finish();
}

Value global_properties_of(const AntlrActions& actions, const ActionSeams& seams) {
    if (!actions.any_of_type(OlvexActionType::USE_GLOBAL_PROPERTIES)) return Value::dict();
    if (!seams.use_global_properties) refuse_unavailable_action("USE");
    Value properties = seams.use_global_properties(actions);
    if (!properties.is_dict()) throw TypeError("USE properties must be a dict, not " + properties.type_name());
    return properties;
}

// The EXPLAIN answer: the main outputs of the host's level "default" as one
// JSON text in a single literal row.
void explain_answer(LanguageEnum language, const ActionSeams& seams) {
    const Value level = lookup_item(read_output_data(), Value("default"));
    Value answer = Value::dict();
    for (const char* key : {"query_sql", "query_outputs", "entities", "user"})
        answer.as_dict().set(Value(key), level.is_none() ? Value() : lookup_item(level, Value(key)));
    Value row = Value::dict();
    row.as_dict().set(Value("OUTPUT"), Value(compact_json(answer)));
    const Value columns = Value::list({Value::tuple({Value("OUTPUT"), Value("VARCHAR")})});
    const std::string sql = seams.generate_query_sql_to_return_static_data(Value::list({row}), columns, language);
    add_output_data("query_sql", Value(sql));
    add_output_data("query_outputs", columns);
}

// A request writes the definitions it reads into its debug outputs (a
// statement that stores features, a FORMAT, a SELECT of a stored
// connection), the credentials of its source connections with them, and
// those outputs leave the engine with the response, which its caller may log
// or show: once the request is done, they are masked as the log masks a
// text. The secrets are those of the connections that the containers among
// the outputs hold (each container read once). The request's own SQL is its
// answer and stays as it is (it holds references in place of credentials).
// A request whose containers hold no secret has nothing to mask and is not
// walked again, nor a statement that stores features unless its text holds
// a credential word.
void mask_credentials_in_outputs(const AntlrActions& actions, const std::string& text) {
    const std::string ns = current_output_namespace();
    ShownSecrets secrets;
    std::unordered_set<const LocalFeatures*> read;
    auto read_container = [&](const LocalFeaturesPtr& features) {
        if (features && read.insert(features.get()).second)
            for (ShownSecret& s : secrets_of_connections(*features)) secrets.push_back(std::move(s));
    };
    read_container(local_features_of_value(get_local_features_base()));
    replace_outputs_within(ns, [&](const std::string&, const std::string&, const Value& value) -> std::optional<Value> {
        read_container(local_features_of_value(value));
        return std::nullopt;
    });
    const bool stores = actions.includes_any({OlvexActionType::CREATE_FEATURES, OlvexActionType::CREATE_FEATURE});
    if (secrets.empty() && !(stores && may_hold_credentials(text))) return;
    replace_outputs_within(ns, [&](const std::string& output_ns, const std::string& name,
                                   const Value& value) -> std::optional<Value> {
        if (output_ns == ns && name == "query_sql") return std::nullopt;
        return masked_output(value, secrets);
    });
}

std::vector<std::string> options_or_empty(const std::optional<std::vector<std::string>>& options) {
    return options.value_or(std::vector<std::string>{});
}

// Runs the formatted text of the query in place of the query, when
// format-before-execution applies and the formatter gives a text. True when
// it ran.
bool run_formatted(const AntlrActions& actions, const ExecQueryArgs& args, const Value& global_properties,
                   const std::vector<std::string>& options, const ActionSeams& seams) {
    const auto& settings = *format_before_exec();
    if (!settings.enabled.load() || cv_format_rerun.get().truthy()) return false;
    const bool has_metaprogramming =
        args.original_query && installed_metaprogramming().query_has_metaprogramming(*args.original_query);
    if (args.reference != std::optional<std::string>("default") || actions.is_explain_only() ||
        actions.is_explain_parsing_only() || has_metaprogramming)
        return false;
    if (!seams.get_formatted_query) refuse_unavailable_action("FORMAT");

    const auto details = get_feature_details_from_antlr_actions(actions, global_properties.as_dict(), true);
    const std::optional<std::string> formatted = seams.get_formatted_query(
        actions, *details, settings.width.load(), settings.escaped.load(), options, settings.fix.load());
    if (!formatted) return false;

    add_output_data("format_before_exec_original", Value(args.query));
    add_output_data("format_before_exec_formatted", Value(*formatted));
    // Both texts are the user's own, credentials written out: what is kept
    // of them outside the request is masked.
    if (settings.logging.load())
        log_format_compare(mask_credentials_in_text(args.query), mask_credentials_in_text(*formatted));
    log(ORCHESTRATOR_MODULE, LogLevel::INFO, "format-before-exec: re-running with formatted query",
        make_dict({{"original", Value(escape_control_characters(mask_credentials_in_text(args.query)))},
                   {"formatted", Value(escape_control_characters(mask_credentials_in_text(*formatted)))}}));

    ContextBinding rerun(cv_format_rerun, Value(true));
    init_syntax_policy_collector();
    const AntlrActions reparsed = parse_actions(*formatted, ParserOpts{args.debug_mode});
    ExecQueryArgs again = args;
    again.query = *formatted;
    again.original_query.reset();
    exec_query(reparsed, again);
    return true;
}

}  // namespace

// ------------------------------------------------------------------ helpers

Value lookup_item(const Value& container, const Value& key) {
    if (container.is_dict()) return container.as_dict().get_or(key);
    Value out;
    if (container.is_object() && container.as_object()->get_item(key, out)) return out;
    return Value();
}

ValueList iterate_items(const Value& sequence) {
    if (sequence.is_sequence()) return sequence.items();
    ValueList out;
    if (sequence.is_object() && sequence.as_object()->iterate(out)) return out;
    throw TypeError("'" + sequence.type_name() + "' object is not iterable");
}

std::string error_text(const std::exception& error) {
    if (const auto* engine = dynamic_cast<const EngineException*>(&error)) return engine->what();
    return error.what();
}

// ------------------------------------------------------------------ the entry

Value query_vl_helper(const QueryRequest& request) {
    Span span(ORCHESTRATOR_MODULE, "query_vl_helper");
    const RequestDepth depth;
    // The containers of the request are the engine's own: outputs that read
    // them may be written when first read.
    const DeferralScope deferral;
    // Before the metaprogramming step, whose reads of the registry it covers.
    ReadSnapshot snapshot;
    const auto start = std::chrono::system_clock::now();
    if (!request.language) throw ApplicationException("LANGUAGE-REQUIRED", "Language must be provided");
    if (!request.reference) throw ApplicationException("REFERENCE-REQUIRED", "Reference is required");
    const LanguageEnum language = *request.language;

    own_request_maps();
    set_output_data_stack(Value(*request.reference));
    const Value transform_funcs = request.transform_funcs.is_none() ? Value::dict() : request.transform_funcs;
    span.set_attribute("olvex.query", Value(request.query));
    span.set_attribute("olvex.language", Value(enum_name(language)));
    span.set_attribute("olvex.debug_mode", Value(request.debug_mode));

    add_output_data("user", get_current_identity_from_context());

    // A FORMAT statement is laid out as written: its metaprogramming is not
    // run, and its feature lists are not replaced by what they list.
    const MetaprogrammingSeam meta = installed_metaprogramming();
    // The request's text is cleaned once: the checks below and the parse of
    // an unchanged text read the same cleaned text.
    std::string cleaned = clean_query(request.query);
    std::string text = request.query;
    Value const_values = Value::dict();
    // Where the places of a rewritten text stand in the text as written.
    std::shared_ptr<const RewrittenPositions> written_at;
    if (!request.metaprogramming) {
        // A nested request of the metaprogramming step itself.
    } else if (opens_with_format(cleaned) &&
               (query_has_metaprogramming(meta, request.query, cleaned) || cleaned_has_feature_list(cleaned))) {
        if (meta.query_contains_echo(request.query))
            throw UserException("FORMAT-ECHO-NOT-SUPPORTED",
                                "Queries containing @echo() cannot be formatted because @echo() injects arbitrary text.");
    } else {
        MetaprogrammingResult replaced = replace_metaprogramming_instructions(meta, request.query, cleaned, language);
        // A text the step left as it was is parsed as the user wrote it, so
        // every position stays the user's.
        if (replaced.changed) text = std::move(replaced.text);
        const_values = std::move(replaced.const_values);
        written_at = std::move(replaced.positions);
    }
    auto rethrow_where_written = [&] {
        if (written_at && !is_host_interrupt(std::current_exception())) rethrow_at_written_positions(*written_at);
        throw;
    };

    init_syntax_policy_collector();
    AntlrActions actions;
    try {
        Span parse(ORCHESTRATOR_MODULE, "parse_actions");
        actions = text == request.query ? parse_actions(text, std::move(cleaned), ParserOpts{request.debug_mode})
                                        : parse_actions(text, ParserOpts{request.debug_mode});
        if (auto collector = get_syntax_policy_collector(); collector && collector->has_infringements())
            add_output_data("syntax_policy_infringements", collector->to_dict_list());
        enforce_syntax_policy(text);
    } catch (...) {
        rethrow_where_written();
    }

    const Value identity = get_current_identity_required();
    // The event is one log line: the text goes with its control characters escaped.
    emit_event(QueryParsed(attribute_of(identity, "id"), attribute_of(identity, "project_id"),
                           Value(escape_control_characters(text)),
                           enum_value(language), Value(std::make_shared<ParsedStatements>(actions.to_dict_list()))));
    if (request.debug_mode && actions.debug_logs && !actions.debug_logs->empty())
        add_output_data("debug_logs", Value(*actions.debug_logs));
    add_output_data("antlr_actions_cpp", actions.to_dict_list());
    snapshot.begin(holds_feature_statements(actions));

    ExecQueryArgs args;
    args.query = text;
    args.language = language;
    args.options = request.options;
    args.debug_mode = request.debug_mode;
    args.reference = request.reference;
    args.features_non_affected = request.features_non_affected;
    args.const_values = const_values;
    args.transform_funcs = transform_funcs;
    args.original_query = request.query;
    try {
        try {
            exec_query(actions, args);
        } catch (...) {
            // The features keep the positions of the cleaned text they were
            // read from; the user is shown those of the text as written.
            if (is_host_interrupt(std::current_exception())) throw;
            rethrow_at_original_positions(text, clean_query(text));
        }
    } catch (...) {
        rethrow_where_written();
    }
    mask_credentials_in_outputs(actions, text);

    const std::chrono::duration<double> elapsed = std::chrono::system_clock::now() - start;
    add_output_data("execution_id", Value(uuid4()));
    add_output_data("total_time_in_seconds", Value(elapsed.count()));
    add_output_data("step_index", step_index());
    const std::string reference = get_current_reference();
    write_output_to_files_if_local(request.debug_mode);
    pop_output_data_stack();

    Value response = Value::dict();
    Dict& r = response.as_dict();
    r.set(Value("data"), get_output_data());
    r.set(Value("errors"), Value());
    r.set(Value("debug_mode"), Value(request.debug_mode));
    r.set(Value("reference"), Value(reference));
    return response;
}

// ------------------------------------------------------------------ the pipeline

void exec_query(const AntlrActions& actions, const ExecQueryArgs& args) {
    Span span(ORCHESTRATOR_MODULE, "exec_query");
    if (actions.size() == 0) throw UserException("NO-ACTION-FOUND", "No actions found in the query.");
    const std::vector<std::string> options = options_or_empty(args.options);
    const Value transform_funcs = args.transform_funcs.is_none() ? Value::dict() : args.transform_funcs;

    const bool explain = actions.is_explain_only();
    const bool explain_parsing = actions.is_explain_parsing_only();
    const bool format = actions.is_format_only();
    if (explain) add_output_data("antlr_actions", actions.to_dict_list());
    if (actions.is_multistatement() && !actions.has_transaction_boundaries())
        throw UserException("MULTISTATEMENT-QUERY-NOT-WRAPPED",
                            "Multi-statement queries must be wrapped into \"START TRANSACTION;\" and \"COMMIT;\" "
                            "commands.");
    const bool prepared = actions.is_prepared_statement();

    const ActionSeams seams = installed_action_seams();
    Value global_properties = global_properties_of(actions, seams);
    global_properties.as_dict().set(Value("query"), Value(args.query));
    if (explain) add_output_data("used_global_properties", global_properties);

    GetFeatureDetailsFromAntlrActionsOutputPtr details;
    const uint64_t built_from = pending_mark();
    {
        Span build(ORCHESTRATOR_MODULE, "get_feature_details_from_antlr");
        details = get_feature_details_from_antlr_actions(actions, global_properties.as_dict(), format);
    }
    if (explain) add_output_data("feature_details_from_antlr_actions", Value(details));
    add_output_data("local_features_parsing", Value(details->local_features));
    if (const Value hook = lookup_item(transform_funcs, Value("local_features_parsing")); !hook.is_none()) {
        // The hook may change the features the builder's pending outputs read.
        write_pending_since(built_from);
        const Value transformed = call_hook(hook, Value(details->local_features));
        LocalFeaturesPtr container = local_features_of_value(transformed);
        if (!container)
            throw TypeError("the hook local_features_parsing must return a LocalFeatures, not " + transformed.type_name());
        details->local_features = container;
        add_output_data("local_features_parsing_after_transform", transformed);
    }

    const ActionCall call{actions,         args.language, *details,   global_properties,
                          explain,         args.query,    options,    args.debug_mode,
                          args.reference,  args.features_non_affected, transform_funcs};
    if (format) {
        Span format_span(ORCHESTRATOR_MODULE, "format_features_action");
        if (!seams.format_features) refuse_unavailable_action("FORMAT");
        seams.format_features(call);
        return;
    }
    if (run_formatted(actions, args, global_properties, options, seams)) return;

    refuse_unavailable_statements(actions, seams, explain, explain_parsing, prepared);
    try {
        if (actions.includes_any(
                {OlvexActionType::SELECT_FEATURES, OlvexActionType::CREATE_FEATURES, OlvexActionType::CREATE_FEATURE}))
            prepare_local_features_base(*details, args.language, options, args.const_values);
        if (prepared) {
            seams.prepare_prepared_statement(call);
            return;
        }
        if (explain_parsing) return;
        run_statement_actions(call, seams);
    } catch (const UserException& e) {
        // The lookup knows the unknown name alone, and the dependency walk
        // places it at the feature that reads it, or nowhere for a select
        // item: the user wrote the name itself somewhere in this text (and
        // called it, when it is refused as an unknown function).
        const bool unknown_function = e.code() == "FUNCTION-NOT-FOUND" && !has_location(e);
        if (e.code() != "FEATURE-NOT-FOUND" && !unknown_function) throw;
        Value written = location_of_unknown_name(details->antlr_features, e.message());
        if (written.is_none() && !unknown_function) written = location_of_listed_name(actions, args.query, e.message());
        if (written.is_none()) throw;
        rethrow_at(e, std::move(written));
    }
    if (explain) explain_answer(args.language, seams);
}

// ------------------------------------------------------------------ nested requests

UserException nested_query_failure(const Value& reference, const Value& query, const std::string& error) {
    const std::string reference_text = reference.is_none() ? "None" : py_str(reference);
    const std::string query_text = query.is_none() ? "<unknown>" : mask_credentials_in_text(py_str(query));
    log(ORCHESTRATOR_MODULE, LogLevel::ERROR, "Internal nested query failed",
        make_dict({{"reference", Value(escape_control_characters(reference_text))},
                   {"error", Value(escape_control_characters(mask_credentials_in_text(error)))}}),
        true);
    return UserException("INTERNAL-NESTED-QUERY-FAILED",
                         "An internal query operation failed for reference '" + escape_control_characters(reference_text) +
                             "'. Error: " + escape_control_characters(mask_credentials_in_text(error)) +
                             ". Query: " + escape_control_characters(query_text));
}

Value safe_query_vl_helper(const QueryRequest& request) {
    try {
        return query_vl_helper(request);
    } catch (const std::exception& error) {
        if (is_host_interrupt(std::current_exception())) throw;
        const Value reference = request.reference ? Value(*request.reference) : Value();
        throw nested_query_failure(reference, Value(request.query), error_text(error));
    }
}

std::string unused_nested_reference(const std::string& reference) {
    const Value data = read_output_data();
    if (!data.is_dict()) return reference;
    const std::string level = current_output_namespace() + ".";
    std::string candidate = reference;
    for (int n = 2; data.as_dict().contains(Value(level + candidate)); ++n) candidate = reference + "_" + std::to_string(n);
    return candidate;
}

Value get_details_from_response(const Value& response, const std::optional<std::string>& reference) {
    auto has_item = [](const Value& container, const Value& key) {
        if (container.is_dict()) return container.as_dict().contains(key);
        Value out;
        return container.is_object() && container.as_object()->get_item(key, out);
    };
    if (!has_item(response, Value("data")))
        throw ApplicationException("DATA-NOT-FOUND", "Data not found in response=" + py_str(response));
    const Value data = lookup_item(response, Value("data"));
    Value keys = Value::list();
    if (data.is_dict())
        for (const auto& [key, _] : data.as_dict().items()) keys.items().push_back(key);
    else
        keys = Value::list(iterate_items(data));
    if (reference && !has_item(data, Value(*reference)))
        throw ApplicationException("REFERENCE-NOT-FOUND", "Reference " + *reference + " not found in " + py_repr(keys));
    Value chosen = reference ? Value(*reference) : Value();
    if (has_item(response, Value("reference"))) chosen = lookup_item(response, Value("reference"));
    if (chosen.is_none())
        throw ApplicationException("REFERENCE-NOT-FOUND", "Reference not found in response=" + py_str(response));
    if (!has_item(data, chosen)) throw KeyError(py_repr(chosen));
    const Value level = lookup_item(data, chosen);
    if (!level.is_dict() && !host_container_of(level, HostContainer::Shape::Map))
        throw TypeError("the outputs of a level must be a dict, not " + level.type_name());
    return level;
}

}  // namespace velmora
