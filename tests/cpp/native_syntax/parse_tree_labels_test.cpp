// Element labels of the contexts: what each label field holds after a parse.
// Node records and the listeners read these fields by name.
#include <gtest/gtest.h>

#include "olvex_test_support.hpp"

namespace {

using olvex_test::find_first;
using olvex_test::Parse;
using olvex_test::text_of;
using P = OlvexParser;

// Parses text and returns the first context of type T, failing on errors.
template <typename T>
T* parsed(Parse& parse) {
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list. Both checks are EXPECT because ASSERT needs a void function; a context that was not
  // found is therefore still returned, as null. The returned pointer is good only as long as the
  // caller's Parse lives.
  EXPECT_TRUE(parse.errors().empty()) << parse.errors().front();
  T* ctx = find_first<T>(parse.tree());
  EXPECT_NE(ctx, nullptr);
  return ctx;
}

std::vector<std::string> texts(const std::vector<P::FeatureIdentifierContext*>& items) {
  std::vector<std::string> out;
  for (auto* item : items) out.push_back(item->getText());
  return out;
}

TEST(ParseTreeLabels, UseListsFillIndependently) {
  Parse parse("USE A.B AS X, C", "singleStatement");
  // The two lists are not parallel: A.B and C give two namespaces but only A.B has an alias, so
  // alias[0] belongs to namespace_used[0] and nothing marks C as having none.
  auto* use = parsed<P::UseNamespaceAsAliasContext>(parse);
  ASSERT_EQ(use->namespace_used.size(), 2u);
  EXPECT_EQ(use->namespace_used[0]->getText(), "A.B");
  EXPECT_EQ(use->namespace_used[1]->getText(), "C");
  ASSERT_EQ(use->alias.size(), 1u);
  EXPECT_EQ(use->alias[0]->getText(), "X");
  // Beside each list label the context has a field named after the rule, which holds the item
  // matched last. Here that is C for the namespaces and X for the aliases.
  EXPECT_EQ(use->namespaceIdentifierContext, use->namespace_used[1]);
  EXPECT_EQ(use->identifierContext, use->alias[0]);
}

TEST(ParseTreeLabels, CreateFeatureStatement) {
  Parse parse("CREATE FEATURE F IN NS AS 1 FROM T1, T2", "singleStatement");
  auto* create = parsed<P::CreateSingleFeatureStatementContext>(parse);
  EXPECT_EQ(text_of(create->featureName), "F");
  EXPECT_EQ(text_of(create->namespace_in), "NS");
  EXPECT_EQ(text_of(create->expressionFeature), "1");
  ASSERT_EQ(create->from.size(), 2u);
  // The companion field follows the FROM list to its end: T1 is matched first and T2 last, so it
  // equals from[1].
  EXPECT_EQ(create->relationContext, create->from[1]);
}

TEST(ParseTreeLabels, DropAndAlterOfOneFeatureUseThePluralStatements) {
  Parse drop("DROP FEATURE IF EXISTS A.B, C", "singleStatement");
  auto* spec = parsed<P::QueryShowSpecificationContext>(drop);
  // The singular FEATURE still gives the plural statement context. The word that was written
  // survives only in the specification's entity label, and both names land in one list.
  ASSERT_NE(find_first<P::DropFeaturesStatementContext>(drop.tree()), nullptr);
  EXPECT_EQ(text_of(spec->entity), "FEATURE");
  EXPECT_EQ(texts(spec->names), (std::vector<std::string>{"A.B", "C"}));
  EXPECT_NE(spec->if_options(), nullptr);

  Parse alter("ALTER FEATURES IN NS WHERE X > 1 SET P = 2", "singleStatement");
  auto* statement = parsed<P::AlterFeaturesStatementContext>(alter);
  // action is a token, so it is compared by token type; the namespace is reached through the
  // nested specification, which DROP, ALTER and SHOW share.
  EXPECT_EQ(statement->action->getType(), P::SET);
  EXPECT_EQ(text_of(statement->queryShowSpecification()->in), "NS");
}

TEST(ParseTreeLabels, ShowSpecificationFillsEveryClause) {
  Parse parse("SHOW FEATURES LIKE 'P%' IN NS UP TO LEVEL 2 WHERE X ORDER BY Y DESC NULLS LAST LIMIT 10",
              "singleStatement");
  auto* spec = parsed<P::QueryShowSpecificationContext>(parse);
  EXPECT_EQ(text_of(spec->entity), "FEATURES");
  // Labels give the text as written, so the pattern keeps its quotes.
  EXPECT_EQ(text_of(spec->pattern), "'P%'");
  EXPECT_EQ(text_of(spec->in), "NS");
  EXPECT_EQ(text_of(spec->level), "2");
  EXPECT_EQ(text_of(spec->where), "X");
  EXPECT_TRUE(spec->names.empty());
  // The companion of names is set only when a name is matched. IN NS fills a label of its own and
  // leaves this one null.
  EXPECT_EQ(spec->featureIdentifierContext, nullptr);
  // The search starts at the specification, which shows that the sort item lies inside it and not
  // elsewhere in the statement.
  auto* sort = find_first<P::SortItemContext>(spec);
  EXPECT_EQ(text_of(sort->ordering), "DESC");
  EXPECT_EQ(text_of(sort->nullOrdering), "LAST");
  EXPECT_EQ(text_of(spec->offsetLimit()->limit), "10");

  // A statement with none of the optional clauses: a label whose clause is absent stays null, so
  // readers have to test for null before using it.
  Parse bare("SHOW ALL MY RECENT FEATURES", "singleStatement");
  auto* only_entity = parsed<P::QueryShowSpecificationContext>(bare);
  EXPECT_EQ(only_entity->pattern, nullptr);
  EXPECT_EQ(only_entity->in, nullptr);
  EXPECT_EQ(only_entity->level, nullptr);
  EXPECT_EQ(only_entity->where, nullptr);
}

TEST(ParseTreeLabels, OffsetLimitForms) {
  // Each row is clause, expected offset, expected limit. In the comma form the first number is the
  // offset, so "LIMIT 5, 10" means the same as "LIMIT 10 OFFSET 5". The text "<null>" is what
  // text_of gives for a label that was not set.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"LIMIT 5, 10", "5", "10"},
      {"LIMIT 10 OFFSET 5", "5", "10"},
      {"OFFSET 5 ROWS LIMIT 10", "5", "10"},
      {"LIMIT 10", "<null>", "10"},
  };
  for (const auto& [clause, offset, limit] : cases) {
    SCOPED_TRACE(clause);
    Parse parse("SELECT A " + clause, "singleStatement");
    auto* ctx = parsed<P::OffsetLimitContext>(parse);
    EXPECT_EQ(text_of(ctx->offset), offset);
    EXPECT_EQ(text_of(ctx->limit), limit);
  }
}

TEST(ParseTreeLabels, ShowCreateAndFormatOptions) {
  Parse show("SHOW CREATE FEATURES A, B", "singleStatement");
  auto* create = parsed<P::ShowCreateFeaturesContext>(show);
  EXPECT_EQ(texts(create->features), (std::vector<std::string>{"A", "B"}));

  Parse format("FORMAT (WIDTH(100), FIX) SELECT X", "singleStatement");
  auto* block = parsed<P::FormatOptionBlockContext>(format);
  ASSERT_EQ(block->option.size(), 2u);
  // WIDTH(100) carries a value and FIX does not, so the second option is present in the list with
  // a null value.
  EXPECT_EQ(text_of(block->option[0]->value), "100");
  EXPECT_EQ(block->option[1]->value, nullptr);
  EXPECT_EQ(block->formatOptionContext, block->option[1]);
}

TEST(ParseTreeLabels, ExplainOptions) {
  Parse parse("EXPLAIN (FORMAT JSON, LANGUAGE DUCKDB, VERBOSE, INCLUDE (A, B AS C, D := E + 1)) SELECT X",
              "singleStatement");
  auto* block = parsed<P::ExplainOptionBlockContext>(parse);
  ASSERT_EQ(block->option.size(), 4u);
  // The list holds the options by their common base type. The cast to the alternative's class is
  // what gives access to its own labels, and also checks which alternative was chosen.
  EXPECT_EQ(text_of(dynamic_cast<P::ExplainFormatContext*>(block->option[0])->value), "JSON");
  EXPECT_EQ(text_of(dynamic_cast<P::ExplainLanguageContext*>(block->option[1])->value), "DUCKDB");
  EXPECT_NE(dynamic_cast<P::ExplainVerboseContext*>(block->option[2]), nullptr);
  auto* include = dynamic_cast<P::ExplainIncludeContext*>(block->option[3]);
  ASSERT_NE(include, nullptr);
  EXPECT_EQ(text_of(include->function), "INCLUDE");
  ASSERT_EQ(include->incl.size(), 3u);
  EXPECT_EQ(include->explainOptionIncludeContext, include->incl[2]);
  // Both ways of naming fill asname: "B AS C" gives C and "D := E + 1" gives D, while the bare A
  // leaves it null. The expression reads "E+1" because the text of a context joins its tokens
  // without the hidden whitespace.
  EXPECT_EQ(include->incl[0]->asname, nullptr);
  EXPECT_EQ(text_of(include->incl[1]->asname), "C");
  EXPECT_EQ(text_of(include->incl[2]->asname), "D");
  EXPECT_EQ(text_of(include->incl[2]->expr), "E+1");
}

TEST(ParseTreeLabels, SelectItems) {
  Parse single("SELECT X := A + 1 COMMENT 'DOC', B AS Y", "singleStatement");
  ASSERT_TRUE(single.errors().empty());
  auto* spec = find_first<P::QuerySpecificationContext>(single.tree());
  auto items = spec->selectItem();
  ASSERT_EQ(items.size(), 2u);
  auto* first = dynamic_cast<P::SelectSingleContext*>(items[0]);
  auto* second = dynamic_cast<P::SelectSingleContext*>(items[1]);
  // Both casts are checked before the labels are read: an item that parsed as another kind of
  // select item would give null here.
  ASSERT_TRUE(first && second);
  EXPECT_EQ(text_of(first->asname), "X");
  EXPECT_EQ(text_of(first->comment), "'DOC'");
  EXPECT_EQ(text_of(second->asname), "Y");
  EXPECT_EQ(second->comment, nullptr);

  // IS NULL belongs to the expression and must not be taken for an alias, so the item has no name.
  Parse predicate("SELECT A IS NULL", "singleStatement");
  EXPECT_EQ(parsed<P::SelectSingleContext>(predicate)->asname, nullptr);

  // The names may stand before the call with := or after it with AS. Both forms must give the same
  // context with the same asnames, so a reader need not tell them apart.
  for (const std::string text : {"SELECT (A, B) := BIND_VALUES(ARR)",
                                 "SELECT BIND_VALUES(ARR) WITH ORDINALITY AS (A, B)"}) {
    SCOPED_TRACE(text);
    Parse table(text, "singleStatement");
    auto* item = parsed<P::SelectSingleTableContext>(table);
    EXPECT_EQ(texts(item->asnames), (std::vector<std::string>{"A", "B"}));
  }
}

TEST(ParseTreeLabels, RelationsAndBoundTables) {
  Parse parse("SELECT A FROM (T AS _A) AS _B, BIND_VALUES(ARR) WITH ORDINALITY AS _V", "singleStatement");
  auto* spec = parsed<P::QuerySpecificationContext>(parse);
  ASSERT_EQ(spec->from.size(), 2u);
  // Two aliased relations are nested here. The pre-order search meets the outer one first, so
  // alias is _B, and _A lies below it inside the parenthesised relation in table.
  auto* outer = find_first<P::AliasedRelationContext>(spec->from[0]);
  EXPECT_EQ(text_of(outer->alias), "_B");
  ASSERT_NE(dynamic_cast<P::ParenthesizedRelationContext*>(outer->table), nullptr);
  auto* unnest = find_first<P::UnnestTableContext>(spec->from[1]);
  ASSERT_NE(unnest, nullptr);
  EXPECT_NE(unnest->WITH_ORDINALITY(), nullptr);
  EXPECT_EQ(text_of(unnest->expr), "ARR");

  Parse keyset("SELECT A FROM @BIND_KEYSET(K, E, 1, 2)", "singleStatement");
  auto* bind = parsed<P::BindKeysetMetaprogContext>(keyset);
  EXPECT_EQ(text_of(bind->name), "K");
  EXPECT_EQ(text_of(bind->entity), "E");
  // The first two arguments have labels of their own; only those after them, 1 and 2, go to
  // extraArgs.
  ASSERT_EQ(bind->extraArgs.size(), 2u);
  EXPECT_EQ(bind->expressionContext, bind->extraArgs[1]);

  Parse sql_or("SELECT A FROM BIND_SQL_OR(QUERY (SELECT 1) FOR TABLE T1, QUERY (SELECT 2) FOR TABLES (T2, T3))",
               "singleStatement");
  auto* blocks = parsed<P::SqlOrTableContext>(sql_or);
  ASSERT_EQ(blocks->queryBlocks.size(), 2u);
  // "FOR TABLE T1" and "FOR TABLES (T2, T3)" fill the same list, so one table is a list of length
  // one.
  EXPECT_EQ(blocks->queryBlocks[0]->tables.size(), 1u);
  EXPECT_EQ(blocks->queryBlocks[1]->tables.size(), 2u);
  EXPECT_EQ(text_of(blocks->queryBlocks[1]->sqlQuery), "(SELECT2)");
}

TEST(ParseTreeLabels, OperatorsAndLiterals) {
  const std::vector<std::pair<std::string, std::string>> binary = {{"A * B", "*"}, {"A ** B", "**"}, {"A + B", "+"}};
  for (const auto& [text, op] : binary) {
    Parse parse(text, "expression");
    auto* ctx = parsed<P::ArithmeticBinaryContext>(parse);
    // The label has a trailing underscore because operator is a C++ keyword. It is a token,
    // whereas left and right are contexts.
    EXPECT_EQ(text_of(ctx->operator_), op);
    EXPECT_EQ(text_of(ctx->left), "A");
    EXPECT_EQ(text_of(ctx->right), "B");
    // The label and the accessor by index lead to the same node, not to two copies.
    EXPECT_EQ(ctx->valueExpression(0), ctx->left);
  }

  Parse between("X NOT BETWEEN 1 AND 2", "expression");
  auto* range = parsed<P::BetweenContext>(between);
  // The NOT is not part of operator_: both BETWEEN and NOT BETWEEN would read "BETWEEN" here, so
  // this label alone does not tell them apart.
  EXPECT_EQ(text_of(range->operator_), "BETWEEN");
  EXPECT_EQ(text_of(range->lower), "1");
  EXPECT_EQ(text_of(range->upper), "2");

  Parse typed("INTERVAL -'5'", "expression");
  auto* literal = parsed<P::TypeConstructorContext>(typed);
  EXPECT_EQ(text_of(literal->datatype), "INTERVAL");
  // The minus stands outside the quoted literal and is kept in sign; value is only '5', so a
  // reader has to combine the two.
  EXPECT_EQ(text_of(literal->sign), "-");
  EXPECT_EQ(text_of(literal->value), "'5'");

  Parse zone("T AT TIME ZONE INTERVAL -'05:00'", "expression");
  EXPECT_EQ(text_of(parsed<P::IntervalContext>(zone)->sign), "-");

  Parse parameter("$3 + ?", "expression");
  // The text has two parameters. The pre-order search returns the left one, $3, whose position
  // holds the number without the dollar sign.
  auto* dollar = parsed<P::ParameterContext>(parameter);
  EXPECT_EQ(text_of(dollar->position), "3");

  Parse range_access("X[1: :2]", "expression");
  auto* spec = parsed<P::ExtractRangeContext>(range_access);
  EXPECT_EQ(text_of(spec->begin), "1");
  // The missing middle bound leaves end null and does not shift the 2 into it: the parts are 1,
  // nothing and 2.
  EXPECT_EQ(spec->end, nullptr);
  EXPECT_EQ(text_of(spec->step), "2");

  Parse call("X.F(1, 2)", "expression");
  // The label holds only the called name; the X before the dot is not part of it.
  EXPECT_EQ(text_of(parsed<P::ChainableFunctionContext>(call)->function), "F");
  Parse empty_name("(A, B)", "expression");
  auto* generic = parsed<P::GenericFunctionContext>(empty_name);
  EXPECT_EQ(text_of(generic->function), "");
  // A parenthesised list with no name in front is parsed as a function too. Its function label is
  // set, and the keyword context below it exists.
  EXPECT_NE(generic->function->nonReservedFunctionKeywords(), nullptr);
}

TEST(ParseTreeLabels, NullTokenIsReadThroughNullUnderscore) {
  Parse function("NULL(INT)", "expression");
  auto* null_function = parsed<P::NullFunctionContext>(function);
  // NULL is a macro in C++, so the accessor and the token constant are both spelled NULL_. The
  // accessor returns a tree node, the function label a token.
  ASSERT_NE(null_function->NULL_(), nullptr);
  EXPECT_EQ(null_function->function->getType(), P::NULL_);
  Parse predicate("X IS NULL", "expression");
  EXPECT_NE(parsed<P::NullPredicateContext>(predicate)->NULL_(), nullptr);
}

TEST(ParseTreeLabels, FeatureExpressions) {
  Parse aggregate("COUNT(A, B ORDER BY C) FILTER (WHERE D) GROUP BY E, F", "expression");
  auto* agg = parsed<P::AggregateFunctionContext>(aggregate);
  // The sort key C goes to orderby and is not counted among the arguments, so expr holds only A
  // and B.
  EXPECT_EQ(agg->expr.size(), 2u);
  EXPECT_EQ(agg->orderby.size(), 1u);
  EXPECT_EQ(text_of(agg->where), "D");
  ASSERT_EQ(agg->groupby.size(), 2u);
  EXPECT_EQ(agg->expressionContext, agg->groupby[1]);  // one companion for both lists
  EXPECT_EQ(text_of(agg->function), "COUNT");

  Parse transform("TRANSFORM(E USING (SELECT A) IMPORT A, B KEY K METHOD UNNEST METHOD LAMBDA)", "expression");
  auto* t = parsed<P::TransformCUAFunctionContext>(transform);
  EXPECT_EQ(texts(t->by), (std::vector<std::string>{"K"}));
  EXPECT_EQ(texts(t->imports), (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(t->method.size(), 2u);
  EXPECT_NE(t->method[1]->LAMBDA(), nullptr);
  EXPECT_EQ(t->featureIdentifierContext, t->by[0]);  // K was matched last

  Parse columns("EXTERNAL_COLUMNS(A INT, B AS F VARCHAR BIND TO G, FROM TABLE(T))", "expression");
  auto* ext = parsed<P::ExternalFunctionContext>(columns);
  EXPECT_EQ(text_of(ext->function), "EXTERNAL_COLUMNS");
  // FROM TABLE(T) follows a comma like a column does but is not one: it goes to tableSource, and
  // columns has two entries.
  ASSERT_EQ(ext->columns.size(), 2u);
  EXPECT_EQ(text_of(ext->columns[1]->alias), "F");
  EXPECT_EQ(text_of(ext->columns[1]->feature), "G");
  EXPECT_EQ(text_of(dynamic_cast<P::TableSourceContext*>(ext->tableSource)->table), "T");

  Parse redis("EXTERNAL_REDIS(KEY K FROM S)", "expression");
  // The redis form shares its context class with the columns form above, so labels of parts that
  // were not written, such as field, are null.
  auto* r = parsed<P::ExternalFunctionContext>(redis);
  EXPECT_EQ(text_of(r->key), "K");
  EXPECT_EQ(text_of(r->source), "S");
  EXPECT_EQ(r->field, nullptr);
  EXPECT_EQ(r->attributes, nullptr);

  Parse related("RELATED(A VIA B)", "expression");
  auto* rel = parsed<P::RelatedFunctionContext>(related);
  EXPECT_EQ(rel->add.size(), 1u);
  EXPECT_EQ(text_of(rel->base), "B");
  // B is matched after A, yet the companion still points to A.
  EXPECT_EQ(rel->expressionContext, rel->add[0]);  // the plain label does not touch it

  Parse prepared("PREPARED_STATEMENT(P USING INPUTS A, (B, C))", "expression");
  auto* ps = parsed<P::PreparedStatementFunctionContext>(prepared);
  // The parenthesised pair is one input with two names, so there are two inputs and not three.
  ASSERT_EQ(ps->input.size(), 2u);
  EXPECT_EQ(texts(ps->input[1]->name), (std::vector<std::string>{"B", "C"}));

  Parse window("SUM(X) OVER (PARTITION BY A, B ORDER BY C ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)",
               "expression");
  auto* over = parsed<P::OverContext>(window);
  EXPECT_EQ(over->partition.size(), 2u);
  auto* frame = over->windowFrame();
  EXPECT_EQ(text_of(frame->frameType), "ROWS");
  // begin and end have the general type of a frame bound; the casts tell UNBOUNDED PRECEDING from
  // CURRENT ROW.
  auto* begin = dynamic_cast<P::UnboundedFrameContext*>(frame->begin);
  ASSERT_NE(begin, nullptr);
  EXPECT_EQ(text_of(begin->boundType), "PRECEDING");
  EXPECT_NE(dynamic_cast<P::CurrentRowBoundContext*>(frame->end), nullptr);
}

TEST(ParseTreeLabels, Types) {
  Parse timestamp("X::TIMESTAMP(3) WITH TIME ZONE#EVENT", "expression");
  auto* ts = parsed<P::TimestampTypeContext>(timestamp);
  EXPECT_EQ(text_of(ts->base), "TIMESTAMP");
  EXPECT_EQ(text_of(ts->precision), "3");
  // The spaces survive here, unlike in the text of a context with several tokens, because the
  // three words form one token.
  EXPECT_EQ(text_of(ts->tz), "WITH TIME ZONE");
  EXPECT_EQ(text_of(ts->entity), "EVENT");

  Parse without("X::TIMESTAMP WITHOUT TIME ZONE", "expression");
  EXPECT_EQ(parsed<P::TimestampTypeContext>(without)->tz, nullptr);

  Parse decimal("X::DECIMAL(12, 2)#PRICE", "expression");
  auto* dec = parsed<P::DecimalTypeContext>(decimal);
  EXPECT_EQ(text_of(dec->width), "12");
  EXPECT_EQ(text_of(dec->scale), "2");
  EXPECT_EQ(text_of(dec->entity), "PRICE");

  Parse scalar("X::BIGINT#CUSTOMER[]", "expression");
  auto* array = parsed<P::ArrayTypeContext>(scalar);
  // The brackets apply to the whole of BIGINT#CUSTOMER: the array is the outer type, and the
  // entity belongs to its element.
  auto* element = dynamic_cast<P::ScalarTypeContext*>(array->type());
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(text_of(element->base), "BIGINT");
  EXPECT_EQ(text_of(element->entity), "CUSTOMER");

  Parse row("X::ROW<INT INT, VARCHAR>", "expression");
  auto fields = parsed<P::RowTypeContext>(row)->rowField();
  ASSERT_EQ(fields.size(), 2u);
  // A field name is optional. In "INT INT" the first word is the name and the second the type;
  // VARCHAR alone is a type without a name.
  EXPECT_EQ(text_of(fields[0]->fieldIdentifier()), "INT");
  EXPECT_EQ(fields[1]->fieldIdentifier(), nullptr);
}

}  // namespace
