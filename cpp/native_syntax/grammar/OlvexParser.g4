// Olvex parser.
//
// Rules stand in rule-index order: the index of a rule is its position in
// this file, and node records, error texts and the listeners rely on it, as
// they rely on the alternative labels and element labels below. Where several
// alternatives match the same input the earlier one wins, so the order of
// alternatives is part of the language too. Rules that nothing refers to keep
// their places so that the indices after them stay put.
//
// `operator_` is spelled with its underscore because `operator` is a C++
// keyword; newer code generators add the underscore themselves.
parser grammar OlvexParser;

options { tokenVocab = OlvexLexer; }

// Known to the parser's vocabulary, never produced by the lexer.
tokens { DELIMITER }

// ---------------------------------------------------------------- statements

multiStatement
    : statement (SEMICOLON statement)* SEMICOLON? EOF
    ;

singleStatement
    : statement EOF
    ;

// DROP and ALTER of one feature are also matched by the plural forms, which
// come first and therefore always win.
statement
    : query                                                             #select
    | USE namespace_used+=namespaceIdentifier (AS alias+=identifier)?
        (COMMA namespace_used+=namespaceIdentifier (AS alias+=identifier)?)*  #useNamespaceAsAlias
    | createMultiFeaturesStatement                                      #createFeatures
    | createSingleFeatureStatement                                      #createFeature
    | dropFeaturesStatement                                             #dropFeatures
    | dropFeatureStatement                                              #dropFeature
    | alterFeaturesStatement                                            #alterFeatures
    | alterFeatureStatement                                             #alterFeature
    | EXPLAIN explainOptionBlock? statement                             #explainStatement
    | EXPLAIN explainOptionBlock?                                       #explainMultiStatements
    | FORMAT formatOptionBlock? statement                               #formatStatement
    | FORMAT formatOptionBlock?                                         #formatMultiStatements
    | SHOW CREATE feature_or_features explainOptionBlock?
        features+=featureIdentifier (COMMA features+=featureIdentifier)*  #showCreateFeatures
    | (DESC | DESCRIBE) explainOptionBlock?
        featureIdentifier (COMMA featureIdentifier)*                    #describeFeatures
    | SHOW queryShowSpecification                                       #showEntities
    | START TRANSACTION                                                 #startTransaction
    | COMMIT                                                            #commitTransaction
    ;

createMultiFeaturesStatement
    : CREATE OR_REPLACE? TEMPORARY? FEATURES IF_NOT_EXISTS?
        (IN namespace_in=namespaceIdentifier IF_EMPTY?)?
        AS (query | LEFT_PAREN query RIGHT_PAREN)
    ;

createSingleFeatureStatement
    : CREATE OR_REPLACE? TEMPORARY? FEATURE IF_NOT_EXISTS? featureName=featureIdentifier
        (IN namespace_in=namespaceIdentifier IF_EMPTY?)?
        AS expressionFeature=expression
        (FROM from+=relation (COMMA from+=relation)*)?
    ;

dropFeatureStatement
    : DROP FEATURE if_options? featureName=featureIdentifier
    ;

alterFeatureStatement
    : ALTER FEATURE if_options? featureName=featureIdentifier
        action=(ADD | REMOVE | SET) propertyAssignments
    ;

dropFeaturesStatement
    : DROP queryShowSpecification
    ;

alterFeaturesStatement
    : ALTER queryShowSpecification action=(ADD | REMOVE | SET) propertyAssignments
    ;

// Not reachable from any statement: REFRESH is a syntax error.
refreshFeaturesStatement
    : REFRESH queryShowSpecification
    ;

queryShowSpecification
    : ALL? MY? RECENT? entity=allEntities if_options? explainOptionBlock?
        (names+=featureIdentifier (COMMA names+=featureIdentifier)*)?
        (LIKE pattern=string)?
        (IN in=namespaceIdentifier (UP_TO_LEVEL level=INTEGER_VALUE)?)?
        (WHERE where=booleanExpression)?
        (ORDER BY sortItem (COMMA sortItem)*)?
        offsetLimit?
    ;

allEntities
    : FEATURE | FEATURES | JDBC_CATALOGS | JDBC_SCHEMAS | JDBC_TABLES | JDBC_COLUMNS
    | DOC | DOCS | FUNCTION | FUNCTIONS | FUNCTIONX_SIGNATUREX | FUNCTIONX_TESTX
    | JOB | JOBS
    ;

if_exists_token
    : IF EXISTS
    ;

if_possible_token
    : IF POSSIBLE
    ;

if_options
    : if_exists_token
    | if_possible_token
    ;

// Text of another language (SQL, a view, CSV or JSON data): only the
// parentheses have to balance. The listener takes the text from the input.
unparsedBlock
    : LEFT_PAREN (unparsedBlock | ~(LEFT_PAREN | RIGHT_PAREN))* RIGHT_PAREN
    ;

externalTableSource
    : TABLE LEFT_PAREN table=namespaceIdentifier RIGHT_PAREN            #tableSource
    | VIEW unparsedBlock                                                #viewSource
    | CSV unparsedBlock                                                 #csvSource
    | JSON unparsedBlock                                                #jsonSource
    | SQL unparsedBlock                                                 #sqlSource
    ;

sqlOrQueryBlock
    : QUERY sqlQuery=unparsedBlock (FOR TABLE tables+=namespaceIdentifier)?
    | QUERY sqlQuery=unparsedBlock FOR TABLES
        LEFT_PAREN tables+=namespaceIdentifier (COMMA tables+=namespaceIdentifier)* RIGHT_PAREN
    ;

constBlock
    : CONST constDefinition (COMMA constDefinition)* COMMA?
    ;

constDefinition
    : name=identifier ASSIGNMENT value=expression
    ;

// A WITH list that reads both as named sub-queries and as feature
// definitions is taken as named sub-queries (the first alternative). Without
// a WITH list the first alternative always wins, so the second requires one:
// otherwise every plain query fits both, and telling them apart takes
// full-context prediction over the whole statement. The code generator orders
// an alternative's accessors by how deeply the grammar nests each element; the
// doubled parentheses keep withFeatureDefinition last, where it was while
// optional.
query
    : constBlock? with? queryNoWith                                     #selectQuery
    | constBlock? ((withFeatureDefinition)) queryNoWith                 #selectQueryFeatureDefinition
    ;

with
    : (DEFINE | WITH) namedQuery (COMMA namedQuery)*
    ;

withFeatureDefinition
    : (DEFINE | WITH) selectItem (COMMA selectItem)* COMMA?
    ;

// Not reachable from any statement.
namedParameters
    : namedParameter (COMMA namedParameter)*
    ;

namedParameter
    : name=identifier EQ value=expression
    ;

properties
    : LEFT_PAREN propertyAssignments RIGHT_PAREN
    ;

propertyAssignments
    : property_ (COMMA property_)*
    ;

property_
    : identifier EQ propertyValue
    | POSITION (HIDE | FIRST | LAST | BEFORE featureIdentifier | AFTER featureIdentifier
               | position=INTEGER_VALUE)
    ;

propertyValue
    : DEFAULT                                                           #defaultPropertyValue
    | expression                                                        #nonDefaultPropertyValue
    ;

offsetLimit
    : (OFFSET offset=INTEGER_VALUE (ROWS | ROW)?)? LIMIT limit=INTEGER_VALUE
    | LIMIT (offset=INTEGER_VALUE COMMA)? limit=INTEGER_VALUE
    | LIMIT limit=INTEGER_VALUE (OFFSET offset=INTEGER_VALUE)?
    ;

queryNoWith
    : queryTerm (ORDER BY sortItem (COMMA sortItem)*)? offsetLimit?
    ;

// No set operations: UNION, INTERSECT and EXCEPT are reserved words only.
queryTerm
    : queryPrimary                                                      #queryTermDefault
    ;

queryPrimary
    : querySpecification                                                #queryPrimaryDefault
    | tableEquivalent                                                   #tableEquivalentQuery
    | LEFT_PAREN queryNoWith RIGHT_PAREN                                #subquery
    ;

// The body of a named query: no WHERE, ORDER BY or LIMIT/OFFSET.
queryFeatureDefinition
    : queryFeatureDefinitionSpecification                               #queryPrimaryDefault1
    | tableEquivalent                                                   #tableEquivalentQuery1
    | LEFT_PAREN queryFeatureDefinition RIGHT_PAREN                     #subquery1
    ;

queryFeatureDefinitionSpecification
    : (RETURN | SELECT) TRACE? selectItem (COMMA selectItem)* COMMA?
        (FROM from+=relation (COMMA from+=relation)*)?
        forClause?
    ;

forClause
    : FOR CROSS? selectItem (COMMA selectItem)* COMMA?
    ;

sortItem
    : expression ordering=(ASC | DESC)? (NULLS nullOrdering=(FIRST | LAST))?
    ;

querySpecification
    : (RETURN | SELECT) TRACE? selectItem (COMMA selectItem)* COMMA?
        (FROM from+=relation (COMMA from+=relation)*)?
        forClause?
        (WHERE where=booleanExpression)?
    ;

over
    : OVER LEFT_PAREN
        (PARTITION BY partition+=expression (COMMA partition+=expression)*)?
        (ORDER BY sortItem (COMMA sortItem)*)?
        windowFrame?
      RIGHT_PAREN
    ;

windowFrame
    : frameType=RANGE begin=frameBound
    | frameType=ROWS begin=frameBound
    | frameType=GROUPS begin=frameBound
    | frameType=RANGE BETWEEN begin=frameBound AND end=frameBound
    | frameType=ROWS BETWEEN begin=frameBound AND end=frameBound
    | frameType=GROUPS BETWEEN begin=frameBound AND end=frameBound
    ;

frameBound
    : UNBOUNDED boundType=PRECEDING                                     #unboundedFrame
    | UNBOUNDED boundType=FOLLOWING                                     #unboundedFrame
    | CURRENT ROW                                                       #currentRowBound
    | expression boundType=(PRECEDING | FOLLOWING)                      #boundedFrame
    ;

namedQuery
    : name=namespaceIdentifier? columnAliases? (AS | IS | ASSIGNMENT)?
        LEFT_PAREN queryFeatureDefinition RIGHT_PAREN
    ;

// A bound table bound to names wins over reading the same text as a call of
// the BIND_* function names; the expression form wins over the definition
// form (A IS NULL is a predicate).
selectItem
    : ( tableEquivalent AS
          ( asnames+=featureIdentifier
          | LEFT_PAREN asnames+=featureIdentifier (COMMA asnames+=featureIdentifier)* RIGHT_PAREN
          )
      | ( asnames+=featureIdentifier
        | LEFT_PAREN asnames+=featureIdentifier (COMMA asnames+=featureIdentifier)* RIGHT_PAREN
        )
        (IS | ASSIGNMENT) tableEquivalent
      )                                                                 #selectSingleTable
    | ( expression (AS asname=featureIdentifier)? (COMMENT comment=string)?
      | asname=featureIdentifier (IS | ASSIGNMENT) expression (COMMENT comment=string)?
      )                                                                 #selectSingle
    | namespaceIdentifier (COLON | DOT) ASTERISK                        #selectAll
    | ASTERISK LEFT_PAREN queryShowSpecification RIGHT_PAREN            #selectSome
    | ASTERISK                                                          #selectAll
    ;

relation
    : aliasedRelation                                                   #relationDefault
    ;

aliasedRelation
    : table=relationPrimary (AS alias=identifier)?
    ;

columnAliases
    : LEFT_PAREN features+=featureIdentifier (COMMA features+=featureIdentifier)* RIGHT_PAREN
    ;

tableEquivalent
    : BIND_VALUES LEFT_PAREN expr=expression RIGHT_PAREN WITH_ORDINALITY?  #unnestTable
    | BIND_VALUE LEFT_PAREN expr=expression RIGHT_PAREN                 #singleValueTable
    | BIND_COLUMNS LEFT_PAREN columns+=identifier (COMMA columns+=identifier)* COMMA?
        FROM tableSource=externalTableSource RIGHT_PAREN                #bindTable
    | BIND_SQL unparsedBlock                                            #sqlTable
    | BIND_SQL_OR LEFT_PAREN queryBlocks+=sqlOrQueryBlock
        (COMMA queryBlocks+=sqlOrQueryBlock)* COMMA? RIGHT_PAREN        #sqlOrTable
    | BIND_KEYSET LEFT_PAREN name=identifier COMMA entity=featureIdentifier
        (COMMA extraArgs+=expression)* RIGHT_PAREN                      #bindKeysetMetaprog
    ;

relationPrimary
    : namespaceIdentifier                                               #tableName
    | tableEquivalent                                                   #tableEquivalentRelation
    | LEFT_PAREN relation RIGHT_PAREN                                   #parenthesizedRelation
    ;

// --------------------------------------------------------------- expressions

expression
    : booleanExpression
    ;

booleanExpression
    : leftExpr=valueExpression predicateExpr?                           #predicated
    | NOT booleanExpression                                             #logicalNot
    | booleanExpression AND booleanExpression                           #and
    | booleanExpression OR booleanExpression                            #or
    ;

// Loosest operator last. A signed number is reached through
// chainableExpression before the unary sign alternative is tried.
valueExpression
    : chainableExpression                                               #valueExpressionDefault
    | valueExpression AT timeZoneSpecifier                              #atTimeZone
    | operator_=(PLUS | MINUS) valueExpression                          #arithmeticUnary
    | TILDE valueExpression                                             #bitwiseNot
    | left=valueExpression operator_=(DOUBLE_ASTERISK | CARET) right=valueExpression  #arithmeticBinary
    | left=valueExpression operator_=(ASTERISK | SLASH | DOUBLE_SLASH | PERCENT)
        right=valueExpression                                           #arithmeticBinary
    | left=valueExpression operator_=(PLUS | MINUS) right=valueExpression  #arithmeticBinary
    | left=valueExpression operator_=DOUBLE_LT right=valueExpression    #bitwiseBinary
    // Shift right is two GT tokens so that ARRAY<ARRAY<INT>> still closes.
    | left=valueExpression GT GT right=valueExpression                  #bitwiseShiftRight
    | left=valueExpression operator_=AMPERSAND right=valueExpression    #bitwiseBinary
    | left=valueExpression operator_=PIPE right=valueExpression         #bitwiseBinary
    | left=valueExpression DOUBLE_PIPE right=valueExpression            #concatenation
    ;

chainableExpression
    : chainableExpression DOUBLE_COLON standaloneType                   #castPg
    | chainableExpression (DOT | ARROW | PIPE_ARROW) function=functionIdentifier
        LEFT_PAREN (expression (COMMA expression)*)? RIGHT_PAREN        #chainableFunction
    | chainableExpression (DOT | ARROW | PIPE_ARROW) chainedFeatureExpression  #chainableFeatureExpression
    | primaryExpression                                                 #chainablePrimaryExpr
    ;

chainedFeatureExpression
    : function=TRANSFORM LEFT_PAREN query RIGHT_PAREN                   #chainedTransformCUAFunction
    ;

predicateExpr
    : operator_=comparisonOperator right=valueExpression                #comparison
    | NOT? operator_=(BETWEEN | BETWEEN_DIGITS) lower=valueExpression
        AND upper=valueExpression                                       #between
    | NOT? IN LEFT_PAREN expression (COMMA expression)* RIGHT_PAREN     #inList
    | NOT? LIKE pattern=valueExpression (ESCAPE escape=valueExpression)?  #like
    | IS NOT? NULL (DOUBLE_COLON standaloneType)?                       #nullPredicate
    | IS NOT? DISTINCT FROM right=valueExpression                       #distinctFrom
    | NOT? DISPLAYS AS right=valueExpression                            #displaysAs
    ;

rowValueField
    : expr=expression (AS as_fieldname=fieldIdentifier)?
    ;

extractRange
    : begin=number COLON (end=number)? (COLON (step=number)?)?
    ;

extractIndexes
    : elements+=number (COMMA elements+=number)*
    ;

extractField
    : fieldname=fieldIdentifier (AS as_fieldname=fieldIdentifier)?
    ;

extractFields
    : elements+=extractField (COMMA elements+=extractField)*
    ;

featureIdentifierOrTupleOf
    : name+=featureIdentifier
    | LEFT_PAREN name+=featureIdentifier (COMMA name+=featureIdentifier)+ RIGHT_PAREN
    ;

// Keyword-led constructs whose arguments have a syntax of their own. Tried
// before a generic call, so a keyword that is also a function name takes the
// construct here whenever it fits.
featureExpression
    : CASE base=expression whenThenClause+ (ELSE elseExpression=expression)? END  #caseWhenValue
    | CASE whenThenClause+ (ELSE elseExpression=expression)? END        #caseWhen
    | function=(SOURCE_REDIS | SOURCE_JDBC | SOURCE_HTTP)
        LEFT_PAREN dsn=expression (WITH attributes=properties)? RIGHT_PAREN  #sourceFunction
    | function=(EXTERNAL_SQL_UNIFIED | EXTERNAL_SQL)
        LEFT_PAREN query_txt=expression (ON on_condition=expression)? AS standaloneType
        (WITH attributes=properties)? RIGHT_PAREN                       #externalFunction
    | function=EXTERNAL_SQL_QUERY
        LEFT_PAREN query_txt=expression (ON on_condition=expression)? RIGHT_PAREN  #externalFunction
    | function=EXTERNAL_SQL_EXTRACT
        LEFT_PAREN column=identifier FROM source=expression AS standaloneType RIGHT_PAREN  #externalFunction
    | function=(EXTERNAL_COLUMNS | INLINE_COLUMNS)
        LEFT_PAREN columns+=externalTableColumn (COMMA columns+=externalTableColumn)* COMMA?
        FROM tableSource=externalTableSource RIGHT_PAREN                #externalFunction
    | function=EXTERNAL_REDIS
        LEFT_PAREN KEY key=expression (FIELD field=expression)? FROM source=expression
        (WITH attributes=properties)? RIGHT_PAREN                       #externalFunction
    | function=EXTERNAL_HTTP
        LEFT_PAREN FROM source=expression (WITH attributes=properties)? RIGHT_PAREN  #externalFunction
    | function=(EXTERNAL_VIEW_UNIFIED | EXTERNAL_VIEW)
        LEFT_PAREN query_txt=expression (ON on_condition=expression)? AS standaloneType
        (WITH attributes=properties)? RIGHT_PAREN                       #externalFunction
    | function=EXTERNAL_VIEW_QUERY
        LEFT_PAREN query_txt=expression (ON on_condition=expression)? RIGHT_PAREN  #externalFunction
    | function=EXTERNAL_VIEW_EXTRACT
        LEFT_PAREN column=identifier FROM source=expression AS standaloneType RIGHT_PAREN  #externalFunction
    | VARIANT LEFT_PAREN base=expression
        REPLACING feature_or_features origin+=featureIdentifier (COMMA origin+=featureIdentifier)*
        WITH replacement+=expression (COMMA replacement+=expression)* RIGHT_PAREN  #variantFunction
    | MACRO LEFT_PAREN base=expression
        USING input_or_inputs input+=featureIdentifier (COMMA input+=featureIdentifier)*
        RIGHT_PAREN                                                     #macroFunction
    | PREPARED_STATEMENT LEFT_PAREN base=featureIdentifier
        USING input_or_inputs input+=featureIdentifierOrTupleOf (COMMA input+=featureIdentifierOrTupleOf)*
        (WITH attributes=properties)? RIGHT_PAREN                       #preparedStatementFunction
    | function=TRANSFORM LEFT_PAREN expr=expression USING LEFT_PAREN query RIGHT_PAREN
        ( KEY by+=featureIdentifier
        | METHOD method+=transformMethod
        | IMPORT imports+=featureIdentifier (COMMA imports+=featureIdentifier)*
        )* RIGHT_PAREN                                                  #transformCUAFunction
    | RELATED LEFT_PAREN add+=expression VIA base=expression RIGHT_PAREN  #relatedFunction
    | EXTEND LEFT_PAREN base=expression
        WITH add+=rowValueField (COMMA add+=rowValueField)*
        ( VIA binding_fields+=fieldIdentifier (COMMA binding_fields+=fieldIdentifier)*
          (BIND_TO binding_features+=expression (COMMA binding_features+=expression)*)?
        )? RIGHT_PAREN                                                  #extendFunction
    | CARRY LEFT_PAREN add+=rowValueField (COMMA add+=rowValueField)*
        INTO base=expression RIGHT_PAREN                                #carryFunction
    | function=aggregationFunctions
        LEFT_PAREN expr+=expression (COMMA expr+=expression)*
        (ORDER BY orderby+=sortItem (COMMA orderby+=sortItem)*)? offsetLimit? RIGHT_PAREN
        (FILTER LEFT_PAREN WHERE where=booleanExpression RIGHT_PAREN)?
        (GROUP BY groupby+=expression (COMMA groupby+=expression)*)?    #aggregateFunction
    | function=windowFunctions
        LEFT_PAREN (expression (COMMA expression)*)? RIGHT_PAREN over   #windowFunction
    | function=(CAST | TRY_CAST | UNSAFE_CAST | CAST_JSON | TRY_CAST_JSON)
        LEFT_PAREN expression AS standaloneType RIGHT_PAREN             #cast
    | function=(INDEX_UNIQUE | INDEX_MULTI)
        LEFT_PAREN base=expression BY col=fieldIdentifier RIGHT_PAREN   #indexFunction
    | EXTRACT LEFT_PAREN unit=date_units FROM base=expression RIGHT_PAREN  #extractDateFunction
    | POSITION LEFT_PAREN search=expression IN expr=expression RIGHT_PAREN  #positionIn
    | function=INPUT LEFT_PAREN standaloneType RIGHT_PAREN              #inputFunction
    | function=NULL LEFT_PAREN standaloneType RIGHT_PAREN               #nullFunction
    | ARRAY_CONCAT LEFT_PAREN (expr+=expression (COMMA expr+=expression)*)?
        (DEDUPLICATE ON dedups+=fieldIdentifier (COMMA dedups+=fieldIdentifier)*)?
        RIGHT_PAREN                                                     #arrayConcatFunction
    | ZIP LEFT_PAREN array+=rowValueField (COMMA array+=rowValueField)* RIGHT_PAREN  #zipFunction
    | function=(ALL | ANY | NONE)
        LEFT_PAREN expr+=expression (COMMA expr+=expression)* RIGHT_PAREN  #multiBooleanFunction
    | COALESCE LEFT_PAREN expr+=expression (COMMA expr+=expression)* RIGHT_PAREN  #coalesceFunction
    | FLATTEN LEFT_PAREN expr+=expression (COMMA expr+=expression)* RIGHT_PAREN  #flattenFunction
    | MERGE LEFT_PAREN expr+=expression (COMMA expr+=expression)* RIGHT_PAREN  #mergeFunction
    | ARRAY_MERGE LEFT_PAREN expr+=expression (COMMA expr+=expression)*
        (JOIN ON joined+=fieldIdentifier (COMMA joined+=fieldIdentifier)*)? RIGHT_PAREN  #arrayMergeFunction
    | function=(LEAST | GREATEST)
        LEFT_PAREN expr+=expression (COMMA expr+=expression)* RIGHT_PAREN  #leastGreatestFunction
    | function=(CONCAT | CONCAT_WS)
        LEFT_PAREN (expression (COMMA expression)*)? RIGHT_PAREN        #concatsFunction
    ;

whenThenClause
    : WHEN when=expression THEN then=expression
    ;

externalTableColumn
    : sourceColumn=identifier (AS alias=fieldIdentifier)? standaloneType
        (BIND_TO feature=expression)?
    ;

aggregationFunctions
    : ( ANY_VALUE | APPROX_DISTINCT | ARBITRARY | ARRAY_AGG | AVG | BOOL_AND | BOOL_OR
      | COUNT | COUNT_DISTINCT | COUNT_IF | MAX | MAX_BY | MIN | MIN_BY | SUM
      | STDDEV_POP | STDDEV_SAMP | VAR_POP | VAR_SAMP | CORR | COVAR_POP | COVAR_SAMP
      | REGR_SLOPE | REGR_INTERCEPT | REGR_R2 | APPROX_PERCENTILE
      )
    ;

// Every aggregate is also a window function; the window keywords are not
// aggregates.
windowFunctions
    : aggregationFunctions
    | LEAD
    | LAG
    | RANK
    | RANK_DENSE
    | DENSE_RANK
    | ROW_NUMBER
    | FIRST_VALUE
    | LAST_VALUE
    | NTILE
    | PERCENT_RANK
    | CUME_DIST
    | NTH_VALUE
    ;

// Postfix levels never reject anything here: the rule is only entered at
// level 0. A bracket access follows a primary or another bracket access.
primaryExpression
    : featureExpression                                                 #featureExpressionDefault
    | number                                                            #numericLiteral
    | booleanValue                                                      #booleanLiteral
    | string                                                            #stringLiteral
    | datatype=( JSON | FEATURE | FIELD | TYPE | TINYINT | SMALLINT | INT | BIGINT | HUGEINT
               | DECIMAL | FLOAT | DOUBLE | VARCHAR | BOOLEAN | DATE | TIMESTAMP | INTERVAL
               | BITSTRING | INT8 | INT16 | INT32 | INT64 | INT128 | INTEGER | FLOAT32 | FLOAT64
               )
        sign=(PLUS | MINUS)? value=string                               #typeConstructor
    | BINARY_LITERAL                                                    #binaryLiteral
    | (QUESTION_MARK | DOLLAR position=INTEGER_VALUE)                   #parameter
    | (ARRAY | LIST) (LEFT_PAREN | LEFT_BRACKET) (expression (COMMA expression)*)? COMMA?
        (RIGHT_PAREN | RIGHT_BRACKET)                                   #arrayConstructor
    | (ROW | STRUCT) (LEFT_PAREN | LEFT_BRACKET) rowValueField (COMMA rowValueField)* COMMA?
        (RIGHT_PAREN | RIGHT_BRACKET)                                   #rowConstructor
    | LEFT_PAREN query RIGHT_PAREN                                      #subqueryExpression
    | LEFT_PAREN expression RIGHT_PAREN                                 #parenthesizedExpression
    | base=primaryExpression LEFT_BRACKET extractSpec=extractRange RIGHT_BRACKET    #accessOperatorRange
    | base=primaryExpression LEFT_BRACKET extractSpec=extractIndexes RIGHT_BRACKET  #accessOperatorIndexes
    | base=primaryExpression LEFT_BRACKET extractSpec=extractFields RIGHT_BRACKET   #accessOperatorFields
    // With an empty function name this is also the reading of (A, B) and ().
    | function=functionIdentifier LEFT_PAREN (expression (COMMA expression)*)? RIGHT_PAREN  #genericFunction
    | AT_LITERAL LEFT_PAREN expression RIGHT_PAREN                      #atLiteralExpression
    | featureIdentifier                                                 #columnReference
    ;

string
    : STRING                                                            #basicStringLiteral
    | BACKTICK_STRING                                                   #backtickStringLiteral
    | UNICODE_STRING (UESCAPE STRING)?                                  #unicodeStringLiteral
    ;

timeZoneSpecifier
    : TIME ZONE interval                                                #timeZoneInterval
    | TIME ZONE string                                                  #timeZoneString
    ;

comparisonOperator
    : EQ | NEQ | LT | LTE | GT | GTE
    | EQ_DIGITS | NEQ_DIGITS | LT_DIGITS | LTE_DIGITS | GT_DIGITS | GTE_DIGITS
    ;

booleanValue
    : FALSE | TRUE
    ;

interval
    : INTERVAL sign=(PLUS | MINUS)? string
    ;

// --------------------------------------------------------------------- types

standaloneType
    : type
    | LEFT_PAREN type RIGHT_PAREN
    ;

// A bare TIMESTAMP or DECIMAL takes its own alternative, not the scalar one.
type
    : (ROW | STRUCT) LT rowField (COMMA rowField)* GT                   #rowType
    | (ROW | STRUCT) LEFT_PAREN rowField (COMMA rowField)* RIGHT_PAREN  #rowType
    | (ARRAY | LIST) LT type GT                                         #arrayType
    | (ARRAY | LIST) LEFT_PAREN type RIGHT_PAREN                        #arrayType
    | type LEFT_BRACKET RIGHT_BRACKET                                   #arrayType
    | base=TIMESTAMP (LEFT_PAREN precision=INTEGER_VALUE RIGHT_PAREN)?
        (tz=WITH_TIME_ZONE | WITHOUT_TIME_ZONE)? (HASH entity=featureIdentifier)?  #timestampType
    | base=DECIMAL (LEFT_PAREN width=INTEGER_VALUE COMMA scale=INTEGER_VALUE RIGHT_PAREN)?
        (HASH entity=featureIdentifier)?                                #decimalType
    | base=typeIdentifierScalar (HASH entity=featureIdentifier)?        #scalarType
    | base=typeIdentifierAlias (HASH entity=featureIdentifier)?         #scalarTypeAlias
    ;

typeIdentifierScalar
    : JSON | TINYINT | SMALLINT | INT | BIGINT | HUGEINT | DECIMAL | FLOAT | DOUBLE
    | VARCHAR | BOOLEAN | DATE | TIMESTAMP | INTERVAL | BITSTRING
    ;

typeIdentifierComplex
    : ARRAY | ROW | LIST | STRUCT
    ;

typeIdentifierAlias
    : INT8 | INT16 | INT32 | INT64 | INT128 | INTEGER | FLOAT32 | FLOAT64 | STRING_TYPE | BOOL
    ;

rowField
    : fieldIdentifier type
    | type
    ;

// ------------------------------------------------------------------- options

transformMethod
    : (UNNEST | LAMBDA | CORRELATED | ARRAY)
    ;

formatOption
    : FIX
    | ESCAPED
    | WIDTH LEFT_PAREN value=INTEGER_VALUE RIGHT_PAREN
    ;

formatOptionBlock
    : LEFT_PAREN option+=formatOption (COMMA option+=formatOption)* RIGHT_PAREN
    ;

explainOption
    : FORMAT value=(JSON | GRAPHVIZ | HTML | TEXT)                      #explainFormat
    | LANGUAGE value=identifier                                         #explainLanguage
    | VERBOSE                                                           #explainVerbose
    | function=(COLUMNS | EXCLUDE | INCLUDE)
        LEFT_PAREN incl+=explainOptionInclude (COMMA incl+=explainOptionInclude)* RIGHT_PAREN  #explainInclude
    ;

explainOptionBlock
    : LEFT_PAREN option+=explainOption (COMMA option+=explainOption)* RIGHT_PAREN
    ;

explainOptionInclude
    : expr=expression (AS asname=featureIdentifier)?
    | asname=featureIdentifier (IS | ASSIGNMENT) expr=expression
    ;

// ------------------------------------------------------- names and keywords

functionIdentifier
    : IDENTIFIER
    | QUOTED_IDENTIFIER
    | nonReservedFunctionKeywords
    ;

featureIdentifier
    : qualifiedNameNoLog                                                #featureIdentifierDefault
    ;

fieldIdentifier
    : identifierNoLog                                                   #fieldIdentifierDefault
    ;

namespaceIdentifier
    : qualifiedNameNoLog                                                #namespaceIdentifierDefault
    ;

// A separator is only taken when a name follows it, so NS.* ends before the dot.
qualifiedNameNoLog
    : identifierNoLog ((COLON | DOT) identifierNoLog)+
    | identifierNoLog
    ;

identifier
    : identifierNoLog                                                   #identifierDefault
    ;

identifierNoLog
    : IDENTIFIER                                                        #unquotedIdentifier
    | QUOTED_IDENTIFIER                                                 #quotedIdentifier
    | nonReservedIdentifierKeywords                                     #unquotedIdentifier
    | DIGIT_IDENTIFIER                                                  #digitIdentifier
    ;

number
    : MINUS? DECIMAL_VALUE                                              #decimalLiteral
    | MINUS? DOUBLE_VALUE                                               #doubleLiteral
    | MINUS? INTEGER_VALUE                                              #integerLiteral
    ;

feature_or_features
    : FEATURE | FEATURES
    ;

// Not reachable from any rule.
field_or_fields
    : FIELD | FIELDS
    ;

input_or_inputs
    : INPUT | INPUTS | PARAM | PARAMS
    ;

// The unit pairs are not reachable from any rule; date_units lists the unit
// keywords itself.
year_or_years
    : (YEAR | YEARS)
    ;

month_or_months
    : (MONTH | MONTHS)
    ;

day_or_days
    : (DAY | DAYS)
    ;

hour_or_hours
    : (HOUR | HOURS)
    ;

minute_or_minutes
    : (MINUTE | MINUTES)
    ;

second_or_seconds
    : (SECOND | SECONDS)
    ;

millisecond_or_milliseconds
    : (MILLISECOND | MILLISECONDS)
    ;

microsecond_or_microseconds
    : (MICROSECOND | MICROSECONDS)
    ;

nanosecond_or_nanoseconds
    : (NANOSECOND | NANOSECONDS)
    ;

date_units
    : ( YEAR | MONTH | DAY | HOUR | MINUTE | SECOND | MILLISECOND | MICROSECOND | NANOSECOND
      | YEARS | MONTHS | DAYS | HOURS | MINUTES | SECONDS | MILLISECONDS | MICROSECONDS
      | NANOSECONDS | QUARTER | WEEK | DAYOFWEEK | DAY_OF_WEEK | DOW | DAYOFYEAR
      | DAY_OF_YEAR | DOY | YEAROFWEEK | YEAR_OF_WEEK | YOW | TIMEZONE_HOUR
      | TIMEZONE_MINUTE | TIMEZONE_HOURS | TIMEZONE_MINUTES
      )
    ;

// Keywords that may still name a function. The first alternative is empty:
// where a function name is due and "(" follows, the name is empty.
nonReservedFunctionKeywords
    :
    | INPUT | VARIANT | MACRO | PREPARED_STATEMENT | AND | OR | NOT | BETWEEN | GREATEST
    | LEAST | LIKE | ADD | CONCAT | CONCAT_WS | POSITION | REPLACE | ARRAY_CONCAT | ZIP
    | ALL | ANY | INDEX_UNIQUE | INDEX_MULTI | ANY_VALUE | ARBITRARY | ARRAY_AGG | AVG
    | BOOL_AND | BOOL_OR | COUNT | COUNT_IF | COUNT_DISTINCT | MAX | MIN | MAX_BY | MIN_BY
    | SUM | APPROX_DISTINCT | CAST | EXTRACT | NULL | UNSAFE_CAST | TRY_CAST | IF | COALESCE
    | BIND_VALUE | BIND_VALUES | BIND_VALUES | BIND_SQL | BIND_SQL_OR | TRANSFORM | EXTEND
    | RELATED | UNNEST | LAMBDA | CORRELATED | EXTERNAL_SQL | EXTERNAL_SQL_UNIFIED
    | EXTERNAL_SQL_EXTRACT | EXTERNAL_SQL_QUERY | EXTERNAL_VIEW | EXTERNAL_VIEW_UNIFIED
    | EXTERNAL_VIEW_EXTRACT | EXTERNAL_VIEW_QUERY | EXTERNAL_COLUMNS | SOURCE_JDBC
    | SOURCE_REDIS | SOURCE_HTTP | EXTERNAL_REDIS | EXTERNAL_HTTP | TABLE | TABLES | USER
    | ROLE
    ;

// Keywords that may still stand as a name; every other keyword is reserved.
nonReservedIdentifierKeywords
    : TYPE | YEAR | MONTH | DAY | HOUR | MINUTE | SECOND | TIME | ZONE
    | typeIdentifierScalar | typeIdentifierComplex | typeIdentifierAlias
    | TEXT | MAP | FIRST | LAST | START | END | COUNT | VIEW | TABLE | POSITION
    | INPUT | INPUTS | PARAM | PARAMS | KEY | KEYS | VALUES | FEATURE | FEATURES
    | FUNCTION | FUNCTIONS | DOC | DOCS | JOB | JOBS | NULL | TABLE | TABLES | ESCAPED | WIDTH
    ;
