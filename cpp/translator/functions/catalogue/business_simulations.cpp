// Deterministic "random" entries: every value depends only on a hashing key,
// hashed inside the target database by the template globals hash01,
// generate_sql_uniform and generate_sql_normal (simulation_sql.hpp), so the
// same key gives the same draw in every query.
#include "shared/data_types.hpp"
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {
namespace {

// The six entries below put this first in their documented parameters, so the wording of the key
// stays the same throughout. It feeds only the documentation; the type that calls are matched on
// comes from the VARCHAR at the head of the signature strings, which must be changed separately.
DocParamPtr key_param() {
    return param("hashing_key", "VARCHAR", "String value to hash (typically user ID or session ID)");
}

// The proportions are read while the query is translated: S and the running
// sums become number literals, and the first branch whose running sum
// exceeds u * S wins, so value i comes with probability proportion i / S.
constexpr const char* kWeightedChoice = R"SQL(
{% set sum_proportions = p('proportions').get_inner_values(local_features=local_features)|sum %}
{% set cumul_proportions = [] %}
CASE
{% for proportion, value in zip(p('proportions').get_inner_values(local_features=local_features), p('values').get_inner_exprs(local_features=local_features)) %}
{{- cumul_proportions.append(proportion) or '' -}}
WHEN {{ generate_sql_uniform(language, jexpr(p('hashing_key')), 0, 1) }}*{{ sum_proportions }} < {{ cumul_proportions|sum() }} THEN {{ jexpr(value) }}
{% endfor %}
END
        )SQL";

// threshold = (FLOOR(progress ^ power * chunks) + started) / (chunks + 1):
// 0 before the start, 1 / (chunks + 1) at the start, 1 from the end on.
constexpr const char* kRollout = R"SQL(
            {{ hash01(language, jexpr(p('hashing_key'))) }} < (FLOOR(POW(
                CASE
                    WHEN {{ jexpr(p('time_ref')) }} <= {{ jexpr(p('time_0pc')) }} THEN 0
                    WHEN {{ jexpr(p('time_ref')) }} >= {{ jexpr(p('time_100pc')) }} THEN 1
                    ELSE (EXTRACT(EPOCH FROM ({{ jexpr(p('time_ref')) }} - {{ jexpr(p('time_0pc')) }})) / EXTRACT(EPOCH FROM ({{ jexpr(p('time_100pc')) }} - {{ jexpr(p('time_0pc')) }})))
                END
            , {% if ne(p('power')) %}{{ jexpr(p('power')) }}{% else %}1{% endif %}) * {% if ne(p('chunks')) %}{{ jexpr(p('chunks')) }}{% else %}10{% endif %}) +
            CASE WHEN {{ jexpr(p('time_ref')) }} >= {{ jexpr(p('time_0pc')) }} THEN 1 ELSE 0 END) / ({% if ne(p('chunks')) %}{{ jexpr(p('chunks')) }}{% else %}10{% endif %} + 1)
        )SQL";


}  // namespace

// An entry has three parts that must agree: the names given to position or positions, the p('...')
// lookups in its template, and the order of types in its signatures. Renaming a parameter in one
// place leaves the template asking for a name that was not declared. The lambdas capture nothing,
// so they do not depend on m or on locals of this function.
void declare_business_simulations(CatalogueModule& m) {
    // With proportions 1 and 3, S is 4 and the running sums are 1 and 4. A draw of 0.2 gives 0.8 <
    // 1 and takes the first value; 0.25 gives 1 < 1, which is false, so the second is taken. A
    // weight of 0 leaves the running sum unchanged, so its value is not picked. The CASE has no
    // ELSE: if the weights are all 0, no branch holds and the result is NULL. The draw is written
    // out again in each WHEN, which works only because the same key gives the same number each
    // time.
    m.add("pick_value_function", [] {
        // Kept in a named variable, unlike the other entries, because the signatures are added in
        // a loop before the documentation closes the chain.
        Fn fn("SAMPLE_VALUE");
        // Both arrays are taken apart during translation, hence DYNAMIC_ARRAY for them and not for
        // the key. The template needs actual numbers from proportions, since it adds them up
        // itself, while values are needed only as expressions, which jexpr places after THEN.
        fn.category(FunctionCategoryEnum::BUSINESS__SIMULATIONS)
            .sql(kWeightedChoice)
            .position("hashing_key")
            .position("values", EvaluationModeEnum::DYNAMIC_ARRAY)
            .position("proportions", EvaluationModeEnum::DYNAMIC_ARRAY)
            .inference(InferenceModeEnum::STATIC);
        // Signatures are concrete, so the generic T of the documentation is spelled out here:
        // three per scalar type, one for each accepted type of weights. The result type follows
        // the element type of values and is not affected by the weights. A scalar type added to
        // the "scalar" subset is picked up here without an edit.
        for (DataTypeEnum scalar : data_type_subset("scalar"))
            for (const char* proportions : {"ARRAYDOUBLE", "ARRAYFLOAT", "ARRAYBIGINT"})
                fn.signatures("VARCHAR, " + enum_name(type_to_typelist(scalar)) + ", " + proportions + " -> " +
                              enum_name(scalar));
        // The lambda's return type is deduced as a value even if doc returns a reference, so the
        // result does not refer to the local fn after the lambda ends.
        return fn.doc(FunctionDoc::create({
            .description =
                "Returns a value from the given array of values and proportions based on the given hashing key.",
            .display_order = 300,
            .signatures = {doc_signature(
                {key_param(), param("values", "ARRAY<T>", "Array of possible values to select from"),
                 param("proportions", "ARRAY<NUMERIC>", "Array of relative weights for each value")},
                returns("T", "Deterministic value selected based on proportions"))},
            .notes = bullets({
                "Deterministic: the same key always selects the same value",
                "Weighted random choice among the values",
                "Proportions are relative weights and need not sum to 1",
                "Values and proportions must have the same length",
                "Uses HASH01 internally",
                "Useful for weighted A/B/C tests and variant assignment",
                "Useful for multi-armed bandit experiments",
            }),
        }));
    });
    // Exposes the bare hash that GRADUAL_ROLLOUT compares with its threshold, so HASH01 on the
    // same key shows which side of a rollout a key falls on. Draws from one key are tied together
    // across entries; to make two experiments independent, the key itself must differ, for
    // instance by joining an experiment name to the user ID.
    m.add("hash01_function", [] {
        return Fn("HASH01")
            .category(FunctionCategoryEnum::BUSINESS__EXPERIMENTATION)
            .sql("{{ hash01(language, jexpr(p('hashing_key'))) }}")
            .positions({"hashing_key"})
            .inference(InferenceModeEnum::STATIC)
            .signatures("VARCHAR -> DOUBLE")
            .doc(FunctionDoc::create({
                .description = "Returns a value between 0 and 1 based on the given hashing key.",
                .display_order = 100,
                .signatures = {doc_signature({key_param()},
                                             returns("DOUBLE", "Deterministic value in range [0.0, 1.0)"))},
                .notes = bullets({
                    "Deterministic hash function: the same key always gives the same value",
                    "Uses MD5 hashing internally",
                    "Uniformly distributed over [0.0, 1.0)",
                    "Useful for A/B tests, sampling and gradual rollouts",
                    "Stable across queries for the same key",
                    "Foundation of SAMPLE_UNIFORM and SAMPLE_BOOL",
                }),
            }));
    });
    // Here the bounds reach generate_sql_uniform as SQL text from jexpr, while SAMPLE_VALUE and
    // SAMPLE_BOOL pass the plain numbers 0 and 1, so the helper has to accept both forms. With
    // bounds 10 and 20, a key whose hash is 0.25 gives 12.5.
    m.add("pick_in_uniform_distribution_function", [] {
        return Fn("SAMPLE_UNIFORM")
            .category(FunctionCategoryEnum::BUSINESS__SIMULATIONS)
            .sql("{{ generate_sql_uniform(language, jexpr(p('hashing_key')), jexpr(p('lower')), jexpr(p('upper'))) "
                 "}}")
            .positions({"hashing_key", "lower", "upper"})
            .inference(InferenceModeEnum::STATIC)
            .signatures("VARCHAR, DOUBLE, DOUBLE -> DOUBLE")
            .doc(FunctionDoc::create({
                .description = "Returns a value uniformly chosen between two bounds based on the given hashing key.",
                .display_order = 100,
                .signatures = {doc_signature(
                    {key_param(), param("lower", "DOUBLE", "Lower bound of uniform distribution (inclusive)"),
                     param("upper", "DOUBLE", "Upper bound of uniform distribution (inclusive)")},
                    returns("DOUBLE", "Deterministic value uniformly distributed in [lower, upper]"))},
                .notes = bullets({
                    "Deterministic: the same key always gives the same value",
                    "HASH01 of the key scaled to [lower, upper]",
                    "Uniformly distributed between the bounds",
                    "Useful for continuous A/B test values",
                    "Useful for price and discount experiments",
                    "Stable across queries for the same key",
                }),
            }));
    });
    // Clamping moves an outlying draw onto the bound instead of drawing again: with bounds 80 and
    // 120, a draw of 127 becomes 120. Narrow bounds therefore pile results up on the two limits,
    // and limits that are not symmetric about the mean shift the average. The signature has no
    // EMPTY alternative, so both bounds must be given.
    m.add("pick_in_normal_distribution_function", [] {
        return Fn("SAMPLE_GAUSSIAN")
            .category(FunctionCategoryEnum::BUSINESS__SIMULATIONS)
            .sql("{{ generate_sql_normal(language, jexpr(p('hashing_key')), jexpr(p('mean')), jexpr(p('stdev')), "
                 "jexpr(p('lower')), jexpr(p('upper'))) }}")
            .positions({"hashing_key", "mean", "stdev", "lower", "upper"})
            .inference(InferenceModeEnum::STATIC)
            .signatures("VARCHAR, DOUBLE, DOUBLE, DOUBLE, DOUBLE -> DOUBLE")
            .doc(FunctionDoc::create({
                .description = "Returns a value chosen from a normal distribution between two bounds based on the "
                               "given hashing key.",
                .display_order = 200,
                .signatures = {doc_signature(
                    {key_param(), param("mean", "DOUBLE", "Mean of the normal distribution"),
                     param("stdev", "DOUBLE", "Standard deviation of the distribution"),
                     param("lower", "DOUBLE", "Lower bound (values clamped to this minimum)"),
                     param("upper", "DOUBLE", "Upper bound (values clamped to this maximum)")},
                    returns("DOUBLE", "Deterministic value from normal distribution, clamped to [lower, upper]"))},
                .notes = bullets({
                    "Deterministic: the same key always gives the same value",
                    "Uses Box-Muller transform to generate normal distribution",
                    "Values follow a bell curve centred on the mean",
                    "Results are clamped to [lower, upper]",
                    "Useful for realistic simulations of user behaviour",
                    "Useful for simulated response times and usage",
                }),
            }));
    });
    // The comparison is strict, so with draws below 1 a probability of 0 admits no key and 1
    // admits them all. At 0.3, a draw of 0.29 is TRUE and 0.3 is FALSE. Raising the probability
    // only adds keys, and those already TRUE stay so. The draw is the one SAMPLE_VALUE uses: for
    // the same key, a probability of 0.25 is TRUE when weights 1 and 3 pick the first value. A
    // NULL probability gives NULL.
    m.add("probability_to_event_function", [] {
        return Fn("SAMPLE_BOOL")
            .category(FunctionCategoryEnum::BUSINESS__SIMULATIONS)
            .sql("{{ generate_sql_uniform(language, jexpr(p('hashing_key')), 0, 1) }} < {{ "
                 "jexpr(p('probability')) }}")
            .positions({"hashing_key", "probability"})
            .inference(InferenceModeEnum::STATIC)
            .signatures("VARCHAR, DOUBLE -> BOOLEAN")
            .signatures("VARCHAR, FLOAT -> BOOLEAN")
            .signatures("VARCHAR, DECIMAL -> BOOLEAN")
            .doc(FunctionDoc::create({
                .description = "Returns the discrete event (true or false) with the given probability based on the "
                               "given hashing key.",
                .display_order = 400,
                .signatures = {doc_signature(
                    {key_param(), param("probability", "DOUBLE", "Probability of TRUE result (between 0.0 and 1.0)")},
                    returns("BOOLEAN", "Deterministic TRUE/FALSE based on probability threshold"))},
                .notes = bullets({
                    "Deterministic: the same key always gives the same result",
                    "Returns TRUE with the given probability",
                    "Compares HASH01 of the key with the probability",
                    "Probability 0.0 never gives TRUE, 1.0 always does",
                    "Useful for A/B tests, feature flags and sampling",
                    "Useful for conversion simulations",
                }),
            }));
    });
    // With the defaults, halfway through the period gives (FLOOR(0.5 * 10) + 1) / 11, about 0.55;
    // with power 2 it is (FLOOR(2.5) + 1) / 11, about 0.27. A key's hash is fixed and, for a
    // positive power, the threshold does not fall as time_ref advances, so a key once exposed
    // stays exposed. The two outer CASE branches also cover equal start and end times, so the
    // division by the length of the period is not reached with zero.
    m.add("gradual_roolout_function", [] {
        // Power and chunks may be left out, which the EMPTY alternatives in the signature allow
        // and the ne tests in the template turn into 1 and 10. The default for chunks is written
        // twice there, as multiplier and in the divisor; both must change together, or the
        // threshold no longer ends at 1.
        return Fn("GRADUAL_ROLLOUT")
            .category(FunctionCategoryEnum::BUSINESS__EXPERIMENTATION)
            .sql("[*** NOT IMPLEMENTED YET ***]")
            .duckdb(kRollout)
            .positions({"hashing_key", "time_ref", "time_0pc", "time_100pc", "power", "chunks"})
            .inference(InferenceModeEnum::STATIC)
            .signatures("VARCHAR, TIMESTAMP, TIMESTAMP, TIMESTAMP, [DOUBLE | EMPTY], [BIGINT | EMPTY] -> BOOLEAN")
            .doc(FunctionDoc::create({
                .description = "Returns the exposure to a new version based on the given hashing key and rollout "
                               "parameters.",
                .display_order = 200,
                .signatures = {doc_signature(
                    {key_param(), param("time_ref", "TIMESTAMP", "Reference timestamp to evaluate rollout at"),
                     param("time_0pc", "TIMESTAMP", "Start time of rollout (0% exposure)"),
                     param("time_100pc", "TIMESTAMP", "End time of rollout (100% exposure)"),
                     optional_param("power", "DOUBLE", "Optional power curve exponent (default 1.0 = linear)"),
                     optional_param("chunks", "BIGINT", "Optional number of discrete rollout chunks (default 10)")},
                    returns("BOOLEAN", "TRUE if user should see new version at given time"))},
                .notes = bullets({
                    "Deterministic for the same key and time",
                    "Exposure grows from 0% to 100% over the rollout period",
                    "Before time_0pc: 0% exposure (Returns FALSE)",
                    "After time_100pc: 100% exposure (Returns TRUE)",
                    "In between, the key's hash decides against the current exposure",
                    "Power parameter controls rollout curve (>1 = slow start, <1 = fast start)",
                    "Chunks make the exposure grow in discrete steps",
                    "Useful for controlled releases and phased migrations",
                }),
            }));
    });
}

}  // namespace velmora::catalogue
