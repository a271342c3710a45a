/*
 * Links, unlinks and walks nodes of a balanced search tree without looking at keys. Leaf links
 * point at the nil sentinel and the root hangs as the header's left child, so the algorithms need
 * no null tests. insertAt links a red node and lets rebalanceAfterInsert repair red-red pairs;
 * erase splices a node out through transplant and calls rebalanceAfterErase when a black node left
 * its place. Both repairs work by recolouring and by rotate, which keeps the in-order sequence.
 */
#include "engine/core/red_black_tree.h"

namespace Vudad {

using Node = PRedBlackTreeNode;

// Access to the links with the side as a value, so each algorithm is written once for
// both mirror images. Colour lives in bit 0 of the parent word and is never disturbed by
// a parent change.
struct PRedBlackTreeLinks
{
    // Returns a reference, so callers can assign through it to relink a child.
    static Node*& child(Node* node, bool right) { return right ? node->m_right : node->m_left; }
    static void setParent(Node* node, Node* parent)
    {
        uintptr_t colour = reinterpret_cast<uintptr_t>(node->m_parent) & 1;
        node->m_parent = reinterpret_cast<Node*>(reinterpret_cast<uintptr_t>(parent) | colour);
    }
    static void setRed(Node* node, bool red)
    {
        uintptr_t parent = reinterpret_cast<uintptr_t>(node->getParent());
        node->m_parent = reinterpret_cast<Node*>(parent | (red ? 1 : 0));
    }
    static bool isRightChild(const Node* node) { return node->getParent()->m_right == node; }
    static void unlink(Node* node) { node->m_left = node->m_right = node->m_parent = node; }
};

using L = PRedBlackTreeLinks;

PRedBlackTreeNode* PRedBlackTree::first() const
{
    Node* node = getRoot();
    if (node == getNil())
        return node;
    while (node->m_left != getNil())
        node = node->m_left;
    return node;
}

PRedBlackTreeNode* PRedBlackTree::next(const PRedBlackTreeNode* node) const
{
    Node* at = const_cast<Node*>(node);
    if (at->m_right != getNil()) {
        at = at->m_right;
        while (at->m_left != getNil())
            at = at->m_left;
        return at;
    }
    // Without a right subtree, the successor is the first ancestor reached from its left side.
    // With 2 above 1 and 3, next(3) climbs to the header and returns nil.
    Node* parent = at->getParent();
    while (parent != &m_header && at == parent->m_right) {
        at = parent;
        parent = parent->getParent();
    }
    return parent == &m_header ? getNil() : parent;
}

// A left rotation lifts the right child. The header is the root's parent, with the root
// as its left child, so rotating the root needs no special case.
void PRedBlackTree::rotate(PRedBlackTreeNode* node, bool liftRightChild)
{
    // Lifting 20 above 10 moves 20's left child 15 to 10's right, so the order 10, 15, 20 holds.
    // Colours stay with their nodes.
    Node* lifted = L::child(node, liftRightChild);
    Node* inner = L::child(lifted, !liftRightChild);
    L::child(node, liftRightChild) = inner;
    // Nil stands for every leaf at once, so it has no single parent to update.
    if (inner != getNil())
        L::setParent(inner, node);
    Node* parent = node->getParent();
    L::setParent(lifted, parent);
    L::child(parent, parent->m_left != node) = lifted;
    L::child(lifted, !liftRightChild) = node;
    L::setParent(node, lifted);
}

void PRedBlackTree::insertAt(PRedBlackTreeNode* node, PRedBlackTreeNode* parent, bool asLeft)
{
    node->m_left = node->m_right = getNil();
    node->m_parent = parent;
    // Must follow the parent store, which overwrites the colour bit. Red leaves the black count of
    // every path unchanged, so only a red parent can need repair.
    L::setRed(node, true);
    L::child(parent, !asLeft) = node;
    rebalanceAfterInsert(node);
}

void PRedBlackTree::rebalanceAfterInsert(PRedBlackTreeNode* node)
{
    // The header's parent word holds the (aligned) tree address, so it reads black and
    // the loop stops at the root.
    while (node->getParent()->isRed()) {
        Node* parent = node->getParent();
        // A red parent is not the root, which is kept black, so this is a real node and not the
        // header.
        Node* grandparent = parent->getParent();
        bool parentIsRight = grandparent->m_right == parent;
        Node* uncle = L::child(grandparent, !parentIsRight);
        // Recolouring moves one black level down from the grandparent; it is now red and may clash
        // with its own parent, so the check resumes there.
        if (uncle->isRed()) {
            L::setRed(parent, false);
            L::setRed(uncle, false);
            L::setRed(grandparent, true);
            node = grandparent;
            continue;
        }
        // An inner child is first rotated to the outside. Inserting 30, 10, 20 lifts 20 above 10
        // here, and the final rotation then lifts it above 30.
        if (L::isRightChild(node) != parentIsRight) {
            node = parent;
            rotate(node, !parentIsRight);
            parent = node->getParent();
        }
        L::setRed(parent, false);
        L::setRed(grandparent, true);
        rotate(grandparent, parentIsRight);
    }
    // Recolouring may have turned the root red; blackening it adds one to every path alike.
    L::setRed(getRoot(), false);
}

void PRedBlackTree::transplant(PRedBlackTreeNode* from, PRedBlackTreeNode* to)
{
    Node* parent = from->getParent();
    L::child(parent, parent->m_left != from) = to;
    L::setParent(to, parent); // also on the nil sentinel: the erase fix-up starts from there
}

void PRedBlackTree::erase(PRedBlackTreeNode* node)
{
    if (!node->isInTree())
        return;
    Node* nil = getNil();
    Node* removed = node; // the node that leaves its place in the shape
    bool removedWasRed = removed->isRed();
    Node* replacement;
    if (node->m_left == nil) {
        replacement = node->m_right;
        transplant(node, replacement);
    } else if (node->m_right == nil) {
        replacement = node->m_left;
        transplant(node, replacement);
    } else {
        // With two children, the in-order successor takes the node's place. It has no left child,
        // so it can be spliced out like the simple cases.
        removed = node->m_right;
        while (removed->m_left != nil)
            removed = removed->m_left;
        removedWasRed = removed->isRed();
        replacement = removed->m_right;
        if (removed->getParent() == node) {
            // Looks redundant for a real node, but replacement may be nil, and the erase repair
            // reads its parent to know where to start.
            L::setParent(replacement, removed);
        } else {
            transplant(removed, replacement);
            removed->m_right = node->m_right;
            L::setParent(removed->m_right, removed);
        }
        transplant(node, removed);
        removed->m_left = node->m_left;
        L::setParent(removed->m_left, removed);
        // The successor takes over the node's colour, so the only colour lost is the one it had at
        // its old place, saved above.
        L::setRed(removed, node->isRed());
    }
    if (!removedWasRed)
        rebalanceAfterErase(replacement);
    // Nil may have been given a parent during the splice; resetting it avoids keeping the address
    // of a node its owner may destroy.
    m_nil.m_parent = nil;
    L::unlink(node);
}

void PRedBlackTree::rebalanceAfterErase(PRedBlackTreeNode* node)
{
    // Paths through node are one black short. A red node ends the loop, since blackening it below
    // makes up the shortage.
    while (node != getRoot() && !node->isRed()) {
        Node* parent = node->getParent();
        bool nodeIsRight = parent->m_right == node;
        Node* sibling = L::child(parent, !nodeIsRight);
        // Rotating a red sibling up gives node a black sibling, which the cases below require.
        if (sibling->isRed()) {
            L::setRed(sibling, false);
            L::setRed(parent, true);
            rotate(parent, !nodeIsRight);
            sibling = L::child(parent, !nodeIsRight);
        }
        // Reddening the sibling makes its side equally short, so the shortage moves up to the
        // parent.
        if (!sibling->m_left->isRed() && !sibling->m_right->isRed()) {
            L::setRed(sibling, true);
            node = parent;
            continue;
        }
        // Only the near nephew is red; this rotation puts a red node on the far side, as the last
        // step needs.
        if (!L::child(sibling, !nodeIsRight)->isRed()) {
            L::setRed(L::child(sibling, nodeIsRight), false);
            L::setRed(sibling, true);
            rotate(sibling, nodeIsRight);
            sibling = L::child(parent, !nodeIsRight);
        }
        // The sibling takes the parent's place and colour, the parent adds a black on node's side,
        // and the blackened far nephew replaces the one the sibling's side lost.
        L::setRed(sibling, parent->isRed());
        L::setRed(parent, false);
        L::setRed(L::child(sibling, !nodeIsRight), false);
        rotate(parent, !nodeIsRight);
        // The shortage is settled, and moving to the root ends the loop.
        node = getRoot();
    }
    L::setRed(node, false);
}

void PRedBlackTree::clear()
{
    // Going through erase leaves each node pointing to itself, so it can be linked again.
    while (!isEmpty())
        erase(getRoot());
}

} // namespace Vudad
