# Brings the C++ code that Debian's ANTLR tool (4.7/4.9) generates in line with
# what current tools emit, so that the grammar's names hold in C++:
#  - the token NULL becomes the identifier NULL_ (enum member and accessor);
#    as NULL it collides with the C macro. Its symbolic name stays "NULL".
#  - the literal name of QUESTION_MARK is the grammar's text '\u003F' with
#    its backslash; the old tool writes it unescaped, which C++ reads as '?'.
#  - the parser reaches its prediction through a plain cast: the runtime's
#    getInterpreter is a dynamic_cast, across libraries a string compare of
#    the type names, at every decision. Its simulator is always a
#    ParserATNSimulator (or one of ours derived from it).
#  - the parser's rule exit is its own: the runtime's (not virtual) finds the
#    parent context by a dynamic_cast at every rule, while a parser's contexts
#    always have rule contexts as parents. It does what the runtime's does.
#  - a rule function's exit step runs from a plain guard object instead of
#    the runtime's finally, which wraps it in a std::function at every rule.
#  - the rules make their contexts through make_tree_node, which a derived
#    parser may serve from memory of its own; by default it is the runtime's
#    tracker, one allocation per context.
# Usage: cmake -DGENERATED_DIR=<dir> -P patch_generated_cpp.cmake

if(NOT GENERATED_DIR)
  message(FATAL_ERROR "GENERATED_DIR is not set")
endif()

file(GLOB _files "${GENERATED_DIR}/*.h" "${GENERATED_DIR}/*.cpp")
set(_escaped_question_mark [["'\\u003F'"]])
set(_raw_question_mark [["'\u003F'"]])

# Replaces `find` by `replace` in the text held by the variable named `var`;
# a generated file without `find` stops the build, naming `what`.
function(replace_required var find replace what)
  string(FIND "${${var}}" "${find}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "${_name}: ${what} not found; has the ANTLR tool changed its output?")
  endif()
  string(REPLACE "${find}" "${replace}" _replaced "${${var}}")
  set(${var} "${_replaced}" PARENT_SCOPE)
endfunction()

foreach(_file IN LISTS _files)
  file(READ "${_file}" _text)
  set(_before "${_text}")

  # Twice: a match consumes the character after NULL, which may be the one
  # before the next NULL.
  foreach(_pass 1 2)
    string(REGEX REPLACE "([^A-Za-z0-9_\"'])NULL([^A-Za-z0-9_\"'])" "\\1NULL_\\2" _text "${_text}")
  endforeach()

  get_filename_component(_name "${_file}" NAME)
  if(_name STREQUAL "OlvexLexer.cpp" OR _name STREQUAL "OlvexParser.cpp")
    string(FIND "${_text}" "${_escaped_question_mark}" _has_escaped)
    if(_has_escaped EQUAL -1)
      replace_required(_text "${_raw_question_mark}" "${_escaped_question_mark}" "literal name of QUESTION_MARK")
    endif()
  endif()

  if(_name STREQUAL "OlvexParser.cpp")
    string(REPLACE "getInterpreter<atn::ParserATNSimulator>()" "static_cast<atn::ParserATNSimulator *>(_interpreter)"
           _text "${_text}")
    replace_required(_text "auto onExit = finally(" "auto onExit = rule_exit(" "rule exit guard")
    replace_required(_text "_tracker.createInstance<" "make_tree_node<" "context construction")
  endif()

  if(_name STREQUAL "OlvexParser.h")
    set(_class_head "class  OlvexParser : public antlr4::Parser {\npublic:\n")
    replace_required(_text "${_class_head}" "${_class_head}  void exitRule() {
    // After the end of input the rule stops at it; otherwise at the token just matched.
    _ctx->stop = _matchedEOF ? _input->LT(1) : _input->LT(-1);
    if (!_parseListeners.empty()) triggerExitRuleEvent();
    setState(_ctx->invokingState);
    _ctx = static_cast<antlr4::ParserRuleContext *>(_ctx->parent);
  }
  // Runs its action when the rule function ends, however it ends.
  template <class Action> struct RuleExit {
    Action action;
    ~RuleExit() { action(); }
  };
  template <class Action> static RuleExit<Action> rule_exit(Action action) { return RuleExit<Action>{action}; }
  // A parse-tree node in the memory that tree_node_memory gives, which the
  // parser then frees itself, or else from the runtime's tracker.
  template <class Node, class... Args> Node* make_tree_node(Args&&... args) {
    void* memory = tree_node_memory(sizeof(Node), alignof(Node));
    if (memory == nullptr) return _tracker.createInstance<Node>(args...);
    Node* node = new (memory) Node(args...);
    tree_node_made(node);
    return node;
  }
  virtual void* tree_node_memory(size_t /*size*/, size_t /*alignment*/) { return nullptr; }
  virtual void tree_node_made(antlr4::tree::ParseTree* /*node*/) {}
" "the parser's class head")
  endif()

  if(NOT _text STREQUAL _before)
    file(WRITE "${_file}" "${_text}")
  endif()
endforeach()
