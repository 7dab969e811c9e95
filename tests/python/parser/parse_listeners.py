"""Host listeners that the parse tests register as the statement listener."""

from velmora._engine.shared.enums import OlvexActionType
from velmora._engine.shared.exceptions import ApplicationException, UserException


class SelectRecorder:
    """One action per SELECT statement with its text and statement number; a
    select of BOOM is a user error, of CRASH an engine error."""

    def __init__(self, global_state, antlr_debugger, antlr_trace, parser_rule_contexts):
        self.state = global_state
        self.count = 0

    def enterEveryRule(self, node):
        pass

    def exitEveryRule(self, node):
        pass

    def visitTerminal(self, node):
        pass

    def exitSelect(self, node):
        text = self.state.get_text(node)
        if text == "SELECTBOOM":
            raise UserException("BOOM", "boom")
        if text == "SELECTCRASH":
            raise ApplicationException("CRASH", "crash")
        self.state.add_action({"action_type": OlvexActionType.SELECT_FEATURES, "text": text}, self.count)
        self.count += 1
