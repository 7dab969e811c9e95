/*
 * Turns the chained calls of a catalogue entry into a Declaration, together with helpers that
 * build its documentation values. Signature text is split into slots of types, whose combinations
 * collect in the builder next to the templates and the named formatter, while plain properties go
 * straight into the shared config. Conversion to Declaration is the step that copies the config
 * and builds the template and signature tables from the collected lists, so calls made on the
 * chain afterwards do not reach a declaration already produced.
 */
#include "translator/functions/declaration.hpp"

#include <stdexcept>

#include "shared/data_types.hpp"

namespace velmora::catalogue {

// ------------------------------------------------------------ signatures

namespace {

// Strips spaces, newlines and tabs only, and returns a view into the caller's text, which must
// outlive the result.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

[[noreturn]] void malformed(std::string_view notation, std::string_view why) {
    throw std::invalid_argument("signature notation \"" + std::string(notation) + "\": " + std::string(why));
}

// Appends the members one alternative stands for.
void add_alternative(std::string_view notation, std::string_view word, std::vector<DataTypeEnum>& slot) {
    word = trim(word);
    if (word.empty()) malformed(notation, "an empty type");
    if (word.front() == '{') {
        // A lone "{" is also its own last character and fails here, so the length minus two below
        // cannot wrap around.
        if (word.back() != '}') malformed(notation, "an unclosed subset");
        for (DataTypeEnum member : data_type_subset(word.substr(1, word.size() - 2))) slot.push_back(member);
        return;
    }
    auto member = enum_from_name<DataTypeEnum>(word);
    if (!member) malformed(notation, "no DataTypeEnum member " + std::string(word));
    slot.push_back(*member);
}

// Reads one slot, either a bracketed list or a single alternative. Empty text takes the second
// path, where add_alternative rejects it, so a missing argument or result is an error and not an
// empty slot.
std::vector<DataTypeEnum> parse_slot(std::string_view notation, std::string_view text) {
    text = trim(text);
    std::vector<DataTypeEnum> slot;
    if (!text.empty() && text.front() == '[') {
        if (text.back() != ']') malformed(notation, "an unclosed list of alternatives");
        std::string_view inner = text.substr(1, text.size() - 2);
        size_t start = 0;
        // Runs one step past the end so that the last alternative is added without a separator
        // after it. For "A | B" the cut at index 2 gives "A " and the one at 5 gives " B", both
        // trimmed later. An empty list or a trailing separator yields an empty word and throws.
        for (size_t i = 0; i <= inner.size(); ++i) {
            if (i == inner.size() || inner[i] == '|' || inner[i] == ',') {
                add_alternative(notation, inner.substr(start, i - start), slot);
                start = i + 1;
            }
        }
    } else {
        add_alternative(notation, text, slot);
    }
    return slot;
}

}  // namespace

std::vector<std::vector<DataTypeEnum>> signature_slots(std::string_view notation) {
    // The second search starts behind the first arrow, so both a text without an arrow and one
    // with two are refused.
    size_t arrow = notation.find("->");
    if (arrow == std::string_view::npos || notation.find("->", arrow + 2) != std::string_view::npos)
        malformed(notation, "one \"->\" before the result");
    std::vector<std::vector<DataTypeEnum>> slots;
    std::string_view arguments = trim(notation.substr(0, arrow));
    // Commas inside square brackets separate alternatives, not slots.
    size_t start = 0;
    int depth = 0;
    // The emptiness test keeps "-> DOUBLE" valid: without it, index 0 would already count as the
    // end and an empty slot would be parsed and refused. With arguments present, the extra step at
    // the end closes the last slot.
    for (size_t i = 0; i <= arguments.size() && !arguments.empty(); ++i) {
        if (i < arguments.size() && arguments[i] == '[') ++depth;
        if (i < arguments.size() && arguments[i] == ']') --depth;
        // In "A, [B, C]" only the first comma is met at depth 0, which gives the slots "A" and
        // "[B, C]".
        if (i == arguments.size() || (arguments[i] == ',' && depth == 0)) {
            slots.push_back(parse_slot(notation, arguments.substr(start, i - start)));
            start = i + 1;
        }
    }
    if (depth != 0) malformed(notation, "unbalanced square brackets");
    // The result is parsed like an argument and is the last slot, so it may list alternatives too,
    // and the vector holds one element more than there are arguments.
    slots.push_back(parse_slot(notation, notation.substr(arrow + 2)));
    return slots;
}

// ------------------------------------------------------------ functions

Fn::Fn(std::string name) : config_(std::make_shared<FunctionConfig>()) { config_->name = std::move(name); }

Fn& Fn::category(FunctionCategoryEnum category) {
    config_->category = category;
    return *this;
}

Fn& Fn::positions(std::initializer_list<std::string> names, EvaluationModeEnum mode) {
    for (const std::string& name : names) position(name, mode);
    return *this;
}

// Names and modes are parallel lists: both grow here together, so that the same index refers to
// the same argument.
Fn& Fn::position(std::string name, EvaluationModeEnum mode) {
    config_->positions.push_back(std::move(name));
    config_->evaluation_mode.push_back(mode);
    return *this;
}

Fn& Fn::inference(InferenceModeEnum mode) {
    config_->inference_mode = mode;
    return *this;
}

// Adds to what earlier calls gave, so the order of the calls is the order of the keys. `keep`
// applies to this notation alone.
Fn& Fn::signatures(std::string_view notation, const SignatureConstraint& keep) {
    SignatureTable generated = generate_signatures(signature_slots(notation), keep);
    for (const Signature& s : generated.entries()) signatures_.push_back(s);
    return *this;
}

Fn& Fn::text_for(LanguageEnum language, std::string text) {
    templates_.emplace_back(language, FunctionTemplate::from_text(std::move(text)));
    return *this;
}

// Records the dialect with a null template, which differs from not listing the dialect at all.
Fn& Fn::absent_for(LanguageEnum language) {
    templates_.emplace_back(language, nullptr);
    return *this;
}

Fn& Fn::unsupported_for(LanguageEnum language) {
    templates_.emplace_back(language, FunctionTemplate::not_supported());
    return *this;
}

// Replaces any list given earlier, as aliases does, whereas positions and signatures accumulate.
Fn& Fn::restrictions(std::initializer_list<RestrictionEnum> restrictions) {
    config_->restrictions.assign(restrictions);
    return *this;
}

Fn& Fn::aliases(std::initializer_list<std::string> aliases) {
    config_->aliases.assign(aliases);
    return *this;
}

Fn& Fn::operator_form(std::string formatter) {
    config_->has_operator_form = true;
    return formatting(std::move(formatter));
}

// The arguments are only stored here with the factory's name; the call happens later, outside this
// class.
Fn& Fn::operator_form_factory(std::string factory, ValueList args,
                              std::vector<std::pair<std::string, Value>> keywords) {
    config_->has_operator_form = true;
    formatter_ = FormatterRef{std::move(factory), true, std::move(args), std::move(keywords)};
    return *this;
}

// There is one formatter per entry, so the last call that names one wins. This leaves
// has_operator_form as it is, even if an operator form was declared before.
Fn& Fn::formatting(std::string formatter) {
    formatter_ = FormatterRef{std::move(formatter), false, {}, {}};
    return *this;
}

Fn& Fn::doc(FunctionDocPtr doc) {
    config_->doc = Value(std::move(doc));
    return *this;
}

Fn& Fn::examples(ValueList examples) {
    config_->examples = std::move(examples);
    return *this;
}

Fn::operator Declaration() const {
    // The chain may be converted more than once; each conversion gets its own
    // copy, so nothing a caller changes reaches another declaration.
    auto config = std::make_shared<FunctionConfig>(*config_);
    config->templates = TemplateTable(templates_);
    config->signatures = SignatureTable(signatures_);
    // Until the host puts the named function in its place, the entry holds
    // the name, which is what the formatter accepts for plain functions.
    if (formatter_) config->formatting_function = Value(formatter_->name);
    // The config carries just the formatter's name; whether it is a factory, and with which
    // arguments, travels in the declaration's third member.
    return Declaration{std::move(config), nullptr, formatter_};
}

// ------------------------------------------------------------ operators

Op::Op(std::string name) : config_(std::make_shared<OperatorConfig>()) { config_->name = std::move(name); }

Op& Op::display_name(std::string text) {
    config_->display_name = std::move(text);
    return *this;
}

Op& Op::category(FunctionCategoryEnum category) {
    config_->category = category;
    return *this;
}

Op& Op::doc(OperatorDocPtr doc) {
    config_->doc = Value(std::move(doc));
    return *this;
}

Op& Op::examples(ValueList examples) {
    config_->examples = std::move(examples);
    return *this;
}

Op& Op::linked_functions(std::initializer_list<std::string> names) {
    config_->linked_functions.assign(names);
    return *this;
}

// Unlike Fn, all properties already sit in the config, so a copy is enough, and there is no
// formatter to pass on.
Op::operator Declaration() const {
    return Declaration{nullptr, std::make_shared<OperatorConfig>(*config_), std::nullopt};
}

// ------------------------------------------------------------ documentation

DocParamPtr param(std::string name, std::string type, std::string description) {
    return DocParam::of(std::move(name), std::move(type), std::move(description));
}

// Keeps the type as an enum member instead of text, which is why the parts are wrapped as values
// one by one.
DocParamPtr param(std::string name, DataTypeEnum type, std::string description) {
    return DocParam::make(Value(std::move(name)), enum_value(type), Value(std::move(description)));
}

DocParamPtr optional_param(std::string name, std::string type, std::string description) {
    return DocParam::of(std::move(name), std::move(type), std::move(description), true);
}

DocReturnPtr returns(std::string type, std::string description) {
    return DocReturn::of(std::move(type), std::move(description));
}

DocSignaturePtr doc_signature(std::vector<DocParamPtr> parameters, DocReturnPtr result) {
    DocSignatureSpec spec;
    spec.parameters = std::move(parameters);
    spec.return_type = std::move(result);
    return DocSignature::make(std::move(spec));
}

// Line breaks go between items only: "a" and "b" give "- a", a newline and "- b", and an empty
// list gives empty text.
std::string bullets(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) {
        if (!out.empty()) out += '\n';
        out += "- ";
        out += line;
    }
    return out;
}

Value example(std::string call, std::string olx, Value out, std::string note,
              std::initializer_list<RestrictionEnum> restrictions) {
    ValueList items;
    for (RestrictionEnum r : restrictions) items.push_back(enum_value(r));
    // Without restrictions the example gets a default Value, not an empty list.
    Value held = items.empty() ? Value() : Value::list(std::move(items));
    // The qualifier selects the outer namespace's function over the one of the same name defined
    // here.
    return Value(velmora::example(Value(std::move(call)), Value(std::move(olx)), out, Value(std::move(note)), held));
}

Value examples_label(std::string name) { return Value(velmora::examples_label(Value(std::move(name)))); }

// ------------------------------------------------------------ railroad

std::string generate_unbounded_railroad(std::string_view function_name, std::string_view value_name) {
    // Both names enter the diagram text unescaped, so they must not contain a double quote. The
    // text shows one value, a comma, then one or more values separated by commas, which makes two
    // the minimum.
    std::string f(function_name), v(value_name);
    return "\nDiagram(\n"
           "  Sequence(\n"
           "    Terminal(\"" + f + "\"),\n"
           "    Terminal(\"(\"),\n"
           "    NonTerminal(\"" + v + "\"),\n"
           "    Terminal(\",\"),\n"
           "    OneOrMore(NonTerminal(\"" + v + "\"), Terminal(\",\")),\n"
           "    Terminal(\")\"),\n"
           "  )\n"
           ")";
}

}  // namespace velmora::catalogue
