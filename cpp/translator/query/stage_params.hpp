// The parameters that the templates of one query's CTEs and of its final
// SELECT read (a writer's `jinja_params`), as a record. The query assembly
// fills the request's part once and the stage's part for each stage in
// place; the writers read the fields, and a template reads an entry by its
// name through the record's member table. A host passes a map, which
// becomes a record at the boundary (from_dict): its entries of these names
// must be of the field's kind, the others are kept as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/expr_and_features/expr.hpp"
#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "shared/enums.hpp"
#include "shared/jinja.hpp"
#include "shared/members.hpp"
#include "shared/template/compiled_template.hpp"
#include "shared/value.hpp"

namespace velmora {

// The entries, in the order the query assembly sets them (a map made of the
// record lists them so).
enum class StageParam : std::uint8_t {
    JEXPR,
    NE,
    WI,
    GT,
    GTO,
    GIE,
    KS,
    QVLH,
    CTE_PREFIX,
    LAST_LAYER,
    WHERE_BY_LAYER,
    LAYER_FOR_FEATURE_MIN,
    LOCAL_FEATURES,
    QUERY_ATTRIBUTES,
    INDENT,
    ZIP,
    LANGUAGE,
    LANGUAGE_ENUM,
    QUERY_PLAN,
    // The stage's own.
    LAYER,
    IDENTIFIERS,
    NODES,
    CTE_TYPE,
};
inline constexpr std::size_t STAGE_PARAM_COUNT = static_cast<std::size_t>(StageParam::CTE_TYPE) + 1;

// The entry's name in the templates ("cte_prefix").
std::string_view stage_param_name(StageParam param);

class StageParams : public Object {
public:
    // The template helpers, handed to the templates as they are.
    Value jexpr, ne, wi, gt, gto, gie, ks, qvlh, indent, zip, language_enum;
    std::string cte_prefix;
    int64_t last_layer = 0;
    // layer -> the WHERE expression of that layer (get_where_by_layer).
    Value where_by_layer;
    // explicit name -> its first layer.
    Value layer_for_feature_min;
    LocalFeaturesPtr local_features;
    std::shared_ptr<QueryAttributes> query_attributes;
    LanguageEnum language = LanguageEnum::DUCKDB;
    // The stages (QueryPlanStage), as the templates list them.
    Value query_plan;
    int64_t layer = 0;
    std::vector<std::string> identifiers;
    ExprPtr nodes;
    CteTypeEnum cte_type = CteTypeEnum::STANDARD;
    // Entries of other names: a host's own.
    Dict others;

    // The request's entries held, the stage's not yet: the record the query
    // assembly fills.
    StageParams();
    // A host's map: the entries it holds, each of its field's kind (else a
    // TypeError naming the entry), the others kept in `others`.
    static std::shared_ptr<StageParams> from_dict(const Dict& params);

    // Sets the stage's entries (and holds them from now on).
    void set_stage(int64_t stage_layer, std::vector<std::string> stage_identifiers, ExprPtr stage_nodes,
                   CteTypeEnum stage_cte_type);

    bool has(StageParam param) const { return (present_ >> static_cast<unsigned>(param)) & 1u; }
    // Whether a template finds an entry of that name (the others included).
    bool holds(std::string_view name) const;
    // A held entry; KeyError naming it when the record does not hold it.
    void require(StageParam param) const;
    // Reads an entry by its name as a template does: the writer's own
    // `in_front` first, then `others`, then the fields held.
    bool find(std::string_view name, Value& out, const Dict* in_front = nullptr) const;
    // A template's parameters: find() with `in_front`, which must outlive it.
    ParamLookup lookup(const Dict* in_front = nullptr) const;
    // Renders `tpl` over the record, `in_front` first; failures logged as
    // TemplateCompiled::render logs them.
    std::string render(const TemplateCompiled& tpl, const Dict* in_front = nullptr) const;

    static constexpr std::string_view arg_label = "a StageParams";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "StageParams"; }

private:
    std::uint32_t present_ = 0;
};
static_assert(STAGE_PARAM_COUNT <= 32, "the entries held are bits of one word");

}  // namespace velmora
