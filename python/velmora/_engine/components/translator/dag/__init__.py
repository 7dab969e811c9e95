"""The layering planner's graph work: level order, bounds, plans and cycles."""
