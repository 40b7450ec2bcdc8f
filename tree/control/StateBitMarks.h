#pragma once

#include "framework/TreeCtrl.h"
#include "tree/control/ScopedFlag.h"
#include "tree/rules/MarkStore.h"

// The marks kept where the control shows them, in its items' state bits:
// one write whose mask covers only the check and bold bits, so every other
// state bit keeps its value. While it writes, a change of a check mark is
// its own; any other comes from the control and is refused.
class StateBitMarks : public MarkStore {
public:
    explicit StateBitMarks(CTreeCtrl& tree) : m_tree(tree) {}

    UINT Marks(HTREEITEM item) const override { return m_tree.GetItemState(item, kMarkBits); }
    void SetMarks(HTREEITEM item, bool checked, bool bold) override
    {
        const ScopedFlag writing(m_writing);
        m_tree.SetItemState(item, (checked ? kCheckedBit : kUncheckedBit) | (bold ? TVIS_BOLD : 0),
                            kCheckBits | TVIS_BOLD);
    }
    bool IsWriting() const { return m_writing; }

private:
    CTreeCtrl& m_tree;
    bool m_writing = false;
};
