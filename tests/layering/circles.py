"""Circles in a graph of arrows, for the layering checks."""


def circles(arrows):
    """Each circle met in a depth-first pass over arrows (node -> nodes it
    points at), as the list of nodes from the first back to itself."""
    state, found = {}, []

    def visit(node, path):
        state[node] = "open"
        for target in sorted(arrows.get(node, ())):
            if state.get(target) == "open":
                found.append(path[path.index(target):] + [target])
            elif target not in state:
                visit(target, path + [target])
        state[node] = "done"

    for node in sorted(arrows):
        if node not in state:
            visit(node, [node])
    return found
