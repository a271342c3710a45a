#pragma once

#include <cstdint>

namespace Vudad {

// The links an object embeds to sit in a registry tree: left, right, and the parent with
// the colour in bit 0 (1 red). A node in no tree points to itself in all three words.
// Copying an object gives the copy fresh, unlinked links.
class PRedBlackTreeNode
{
public:
    constexpr PRedBlackTreeNode() : m_left(this), m_right(this), m_parent(this) {}
    constexpr PRedBlackTreeNode(const PRedBlackTreeNode&) : PRedBlackTreeNode() {}
    PRedBlackTreeNode& operator=(const PRedBlackTreeNode&) { return *this; }

    PRedBlackTreeNode* getLeft() const { return m_left; }
    PRedBlackTreeNode* getRight() const { return m_right; }
    PRedBlackTreeNode* getParent() const
    {
        return reinterpret_cast<PRedBlackTreeNode*>(reinterpret_cast<uintptr_t>(m_parent) & ~uintptr_t(1));
    }
    bool isRed() const { return (reinterpret_cast<uintptr_t>(m_parent) & 1) != 0; }
    bool isInTree() const { return m_left != this; }

private:
    friend class PRedBlackTree;
    friend struct PRedBlackTreeLinks;
    struct SentinelTag {};
    constexpr PRedBlackTreeNode(PRedBlackTreeNode* tree, SentinelTag) : m_left(tree), m_right(tree), m_parent(tree) {}

    PRedBlackTreeNode* m_left;
    PRedBlackTreeNode* m_right;
    PRedBlackTreeNode* m_parent; // bit 0 the colour
};

// An intrusive red-black tree: it never allocates and never frees; nodes belong to their
// owners. Its first three words are the nil sentinel (every leaf link points at the tree
// itself), the next three the header, whose left link is the root. Empty from program
// start. Keys and their order belong to each registry: it passes a comparison that
// returns <0, 0 or >0 for its key against an existing node. Not locked.
class PRedBlackTree
{
public:
    constexpr PRedBlackTree() : m_nil(&m_nil, {}), m_header(&m_nil, {}) {}
    PRedBlackTree(const PRedBlackTree&) = delete;
    PRedBlackTree& operator=(const PRedBlackTree&) = delete;

    // The tree itself as a node: every leaf link, the root of an empty tree, the end of iteration.
    PRedBlackTreeNode* getNil() const { return const_cast<PRedBlackTreeNode*>(&m_nil); }
    PRedBlackTreeNode* getRoot() const { return m_header.m_left; }
    bool isEmpty() const { return getRoot() == getNil(); }

    // In-order iteration: first() then next() until getNil().
    PRedBlackTreeNode* first() const;
    PRedBlackTreeNode* next(const PRedBlackTreeNode* node) const;

    // The node whose key compares equal, or null.
    template <typename Compare>
    PRedBlackTreeNode* find(Compare&& compare) const
    {
        PRedBlackTreeNode* node = getRoot();
        while (node != getNil()) {
            int order = compare(static_cast<const PRedBlackTreeNode*>(node));
            if (order == 0)
                return node;
            node = order < 0 ? node->m_left : node->m_right;
        }
        return nullptr;
    }

    // Links an unlinked node by its key: the node already holding an equal key is returned
    // and the new node is left untouched; null once the new node is in.
    template <typename Compare>
    PRedBlackTreeNode* insertUnique(PRedBlackTreeNode* node, Compare&& compare)
    {
        PRedBlackTreeNode* parent = &m_header;
        bool asLeft = true;
        for (PRedBlackTreeNode* at = getRoot(); at != getNil();) {
            int order = compare(static_cast<const PRedBlackTreeNode*>(at));
            if (order == 0)
                return at;
            parent = at;
            asLeft = order < 0;
            at = asLeft ? at->m_left : at->m_right;
        }
        insertAt(node, parent, asLeft);
        return nullptr;
    }

    // Links node red as the left or right child of the node where a search ended (the
    // header's left for an empty tree), then rebalances.
    void insertAt(PRedBlackTreeNode* node, PRedBlackTreeNode* parent, bool asLeft);
    // Restores the red-black properties after a red node has been linked.
    void rebalanceAfterInsert(PRedBlackTreeNode* node);
    // Unlinks and rebalances; the node points to itself again. A node in no tree is ignored.
    void erase(PRedBlackTreeNode* node);
    // Erases the root until the tree is empty.
    void clear();

private:
    void rotate(PRedBlackTreeNode* node, bool liftRightChild);
    void transplant(PRedBlackTreeNode* from, PRedBlackTreeNode* to);
    void rebalanceAfterErase(PRedBlackTreeNode* node);

    PRedBlackTreeNode m_nil;
    PRedBlackTreeNode m_header;
};

} // namespace Vudad
