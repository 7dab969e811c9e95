// The fetch driver: one feature container and the clauses of one SELECT
// become the final SQL for a target dialect, with the query's inputs (the
// features it binds to supplied values) and outputs (the selected features),
// each typed in the engine's own type notation. It is the one place where
// the fetch-time rewrites run, in a fixed order, between the first layering
// and the query assembly.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/expr_and_features/container_rewrites.hpp"
#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/misc/query_attributes.hpp"

namespace velmora {

// The most dot-separated parts the current reference may have once the
// driver's own output level is open.
inline constexpr size_t MAX_REFERENCE_RECURSION = 10;

class FetchSqlQueryOutput : public Object {
public:
    static const std::vector<std::string>& field_names();

    // The final SQL text; empty when only inference ran.
    std::string query;
    // (name, type) tuples, or lists of them for a binding of several features.
    Value inputs = Value::list();
    // (name, type) tuples of the selected features the container holds.
    Value outputs = Value::list();
    // The references the query writes in place of credentials
    // (credential_references.hpp), as dicts; not a field of the record.
    Value credential_references = Value::list();

    // Keyword construction; a keyword that names no field, or a field of the
    // wrong kind, is a TypeError.
    static std::shared_ptr<FetchSqlQueryOutput> from_fields(const Dict& fields);
    Value model_dump() const;

    static constexpr std::string_view arg_label = "a FetchSqlQueryOutput";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "FetchSqlQueryOutput"; }
    std::string repr() const override;
};
using FetchSqlQueryOutputPtr = std::shared_ptr<FetchSqlQueryOutput>;

struct FetchSqlQueryArgs {
    std::shared_ptr<QueryAttributes> query_attributes;  // required
    LocalFeaturesPtr local_features_specific;           // required; changed in place
    std::optional<std::vector<std::string>> features_non_affected;
    std::optional<LanguageEnum> language;  // required: none is "LANGUAGE-REQUIRED"
    std::optional<std::vector<std::string>> options;
    bool debug_mode = false;
    std::optional<std::string> reference;  // required: none is "REFERENCE-REQUIRED"
    // The engine runs the query itself, on its own connection (the
    // configuration of a source connection): credentials stay literals.
    bool credentials_inline = false;
};

FetchSqlQueryOutputPtr fetch_sql_query(const FetchSqlQueryArgs& args);

// The inputs and outputs of a selection over a container (only read); the
// record's query is empty.
FetchSqlQueryOutputPtr compute_sql_query_inputs_and_outputs(const QueryAttributes& query_attributes,
                                                            const LocalFeatures& local_features);

// ---------------------------------------------------------------- rewrites
// The fetch-time rewrites belong to the rewrite layers, which install them
// here by name. Until a rewrite is installed, a container that holds a
// feature needing it is refused with the ApplicationException
// "REWRITE-NOT-AVAILABLE" (naming the rewrite, the feature and its
// function); a container without such features passes unchanged.
struct FetchRewriteContext {
    const QueryAttributes* query_attributes = nullptr;
    LanguageEnum language = LanguageEnum::DUCKDB;
};
// Returns the new final nodes (a list of names) for the aggregate-over-
// transform rewrite; the other rewrites' results are ignored.
using FetchRewriteStep = std::function<Value(LocalFeatures&, const FetchRewriteContext&)>;

// Runs the installed rewrite `pass`, or, while it is not installed, refuses
// a container that needs it ("REWRITE-NOT-AVAILABLE") and passes any other
// unchanged. A pass the driver does not run is a std::invalid_argument.
Value run_fetch_rewrite(RewritePass pass, LocalFeatures& local_features, const FetchRewriteContext& context);

// Rewrites, each with the functions whose features need it to have run. A
// rewrite runs as installed; while it is not, a container holding a feature
// that needs it is refused with "REWRITE-NOT-AVAILABLE" (a rewrite that no
// function needs is refused whenever it is asked for).
class RewriteSeams {
public:
    struct Seam {
        RewritePass pass;
        std::vector<std::string> needed_by;
    };
    // `kind` names the set in the refusal of a pass it does not hold.
    RewriteSeams(std::string kind, std::vector<Seam> seams);
    // Installs (or, with an empty step, removes) a rewrite; returns the step
    // it replaces. A pass the set does not hold is a std::invalid_argument.
    // Thread-safe.
    FetchRewriteStep install(RewritePass pass, FetchRewriteStep step);
    Value run(RewritePass pass, LocalFeatures& lf, const FetchRewriteContext& context) const;
    // The names of the passes, in the order given.
    const std::vector<std::string>& names() const { return names_; }
    // Whether some rewrite of the set is needed by a feature calling `function`.
    bool needed_by(std::string_view function) const;

private:
    // The seam of `pass`; a pass the set does not hold is refused.
    const Seam& seam_of(RewritePass pass) const;

    std::string kind_;
    std::vector<Seam> seams_;
    std::vector<std::string> names_;
    // Every function some seam lists, sorted and each once: asked of every
    // function of a container, several times per query.
    std::vector<std::string> needing_;
    // By pass: the seam's place in `seams_` (-1: not held), the installed step.
    std::array<int, REWRITE_PASS_COUNT> place_;
    mutable std::mutex mutex_;
    std::array<FetchRewriteStep, REWRITE_PASS_COUNT> installed_;
};

// The rewrite names, in the order the driver runs them.
const std::vector<std::string>& fetch_rewrite_names();
// Installs (or, with an empty step, removes) the rewrite `pass`; returns the
// step it replaces. A pass the driver does not run is a std::invalid_argument.
FetchRewriteStep install_fetch_rewrite(RewritePass pass, FetchRewriteStep step);

}  // namespace velmora
