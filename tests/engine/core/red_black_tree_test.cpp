/*
 * Exercises an intrusive red-black tree, whose nodes live inside the caller's own objects and
 * whose ordering comes from a comparison passed to each call. Small fixed cases pin the
 * conventions for empty trees, duplicates, unlinked nodes and copies, while a long random run
 * compares the tree with a std::set. checkTree does the structural work: it walks the links
 * recursively, then iterates with first and next, and both walks must give the same keys. Entries
 * must stay at one address while linked, and tests clear the tree before the entries go away.
 */
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/red_black_tree.h"

using namespace Vudad;

namespace {

// The tree handles only the base part; deriving from it lets keyOf cast a node back to its Entry,
// which is valid only for nodes that really are entries.
struct Entry : PRedBlackTreeNode
{
    int key = 0;
};

int keyOf(const PRedBlackTreeNode* node)
{
    return static_cast<const Entry*>(node)->key;
}

// The sign says where the sought key lies relative to the node: sought 3 against node 5 gives -1,
// 7 gives 1, 5 gives 0.
auto compareWith(int key)
{
    return [key](const PRedBlackTreeNode* node) { return key < keyOf(node) ? -1 : key > keyOf(node) ? 1 : 0; };
}

bool isSelfLinked(const PRedBlackTreeNode& node)
{
    return node.getLeft() == &node && node.getRight() == &node && node.getParent() == &node && !node.isRed();
}

// Checks every red-black property and every link of a subtree; returns its black height.
int checkSubtree(const PRedBlackTree& tree, const PRedBlackTreeNode* node, const PRedBlackTreeNode* parent,
                 std::vector<int>& keys)
{
    // The sentinel, not null, ends a branch. It counts as one black level, so a single black node
    // has height 2.
    if (node == tree.getNil())
        return 1;
    EXPECT_EQ(node->getParent(), parent);
    if (node->isRed()) {
        EXPECT_FALSE(node->getLeft()->isRed());
        EXPECT_FALSE(node->getRight()->isRed());
    }
    // Visiting left, node, right collects the keys in ascending order if the tree is ordered
    // correctly.
    int left = checkSubtree(tree, node->getLeft(), node, keys);
    keys.push_back(keyOf(node));
    int right = checkSubtree(tree, node->getRight(), node, keys);
    EXPECT_EQ(left, right) << "black heights differ below key " << keyOf(node);
    return left + (node->isRed() ? 0 : 1);
}

void checkTree(const PRedBlackTree& tree, const std::set<int>& expected)
{
    const PRedBlackTreeNode* nil = tree.getNil();
    EXPECT_EQ(nil, reinterpret_cast<const PRedBlackTreeNode*>(&tree));
    // The sentinel is shared by every missing child, so a link or colour left in it by an earlier
    // operation would corrupt later walks.
    EXPECT_TRUE(nil->getLeft() == nil && nil->getRight() == nil && nil->getParent() == nil && !nil->isRed());
    // The header follows the sentinel; the root hangs from it.
    auto header = reinterpret_cast<const PRedBlackTreeNode*>(reinterpret_cast<const char*>(&tree) + 3 * sizeof(void*));
    EXPECT_FALSE(tree.getRoot()->isRed());
    std::vector<int> keys;
    checkSubtree(tree, tree.getRoot(), header, keys);
    // The four-iterator form also fails on different lengths, so missing and surplus nodes are
    // both caught.
    EXPECT_TRUE(std::equal(keys.begin(), keys.end(), expected.begin(), expected.end()));

    std::vector<int> iterated;
    for (const PRedBlackTreeNode* n = tree.first(); n != nil; n = tree.next(n))
        iterated.push_back(keyOf(n));
    EXPECT_EQ(iterated, keys);
}

} // namespace

TEST(PRedBlackTreeLayout, NodeIsThreeWordsAndTreeTwoNodes)
{
    // Three links already need three words, which leaves no separate word for the colour.
    EXPECT_EQ(sizeof(PRedBlackTreeNode), 3 * sizeof(void*));
    EXPECT_EQ(sizeof(PRedBlackTree), 6 * sizeof(void*));
    Entry unlinked;
    EXPECT_TRUE(isSelfLinked(unlinked));
    EXPECT_FALSE(unlinked.isInTree());
}

constinit PRedBlackTree g_staticTree; // empty before any code runs

TEST(PRedBlackTree, EmptyTreeRootAndEndAreTheTreeItself)
{
    const PRedBlackTreeNode* self = reinterpret_cast<const PRedBlackTreeNode*>(&g_staticTree);
    EXPECT_EQ(g_staticTree.getRoot(), self);
    EXPECT_EQ(g_staticTree.first(), self);
    EXPECT_TRUE(g_staticTree.isEmpty());
    // A failed find gives null, whereas getRoot, first and next signal "nothing" with the
    // sentinel.
    EXPECT_EQ(g_staticTree.find(compareWith(1)), nullptr);

    Entry only;
    only.key = 1;
    EXPECT_EQ(g_staticTree.insertUnique(&only, compareWith(1)), nullptr);
    EXPECT_EQ(g_staticTree.getRoot(), &only);
    EXPECT_EQ(g_staticTree.next(&only), self); // after the last node
    g_staticTree.erase(&only);
    EXPECT_TRUE(isSelfLinked(only));
    EXPECT_TRUE(g_staticTree.isEmpty());
    checkTree(g_staticTree, {});
}

TEST(PRedBlackTree, MatchesStdSetUnderRandomInsertsAndErases)
{
    constexpr int kKeys = 200;
    // Sized once, because linked nodes are reached by address and a reallocation would move them.
    std::vector<Entry> entries(kKeys);
    for (int i = 0; i < kKeys; ++i)
        entries[i].key = i;
    PRedBlackTree tree;
    std::set<int> reference;
    // The fixed seed repeats the same sequence on each run, so a reported step number can be
    // reproduced.
    std::mt19937 random(1973);
    for (int step = 0; step < 3000; ++step) {
        int key = int(random() % kKeys);
        Entry& entry = entries[key];
        // About two of three steps insert, so the tree settles near 133 of the 200 keys and both
        // branches keep meeting present and absent ones.
        if (random() % 3 != 0) {
            bool added = reference.insert(key).second;
            PRedBlackTreeNode* existing = tree.insertUnique(&entry, compareWith(key));
            // Each key has just one Entry, so a refused insert must hand back that same entry.
            EXPECT_EQ(existing, added ? nullptr : &entry);
        } else {
            reference.erase(key);
            tree.erase(&entry); // a key not in the tree: its node is unlinked, so nothing happens
            EXPECT_TRUE(isSelfLinked(entry));
        }
        checkTree(tree, reference);
        int probe = int(random() % kKeys);
        EXPECT_EQ(tree.find(compareWith(probe)) != nullptr, reference.count(probe) == 1);
        // Stops at the first bad step, before later steps bury it in follow-on failures.
        if (HasFailure())
            FAIL() << "at step " << step;
    }
    tree.clear();
}

TEST(PRedBlackTree, DuplicateKeyReturnsTheExistingNodeAndLeavesTheNewOneOut)
{
    PRedBlackTree tree;
    Entry first, second;
    first.key = second.key = 5;
    EXPECT_EQ(tree.insertUnique(&first, compareWith(5)), nullptr);
    EXPECT_EQ(tree.insertUnique(&second, compareWith(5)), &first);
    EXPECT_TRUE(isSelfLinked(second)); // so erasing it later is harmless
    tree.erase(&second);
    checkTree(tree, {5});
    // The entries are destroyed before the tree, being declared after it, so they are unlinked
    // while they still exist.
    tree.clear();
}

TEST(PRedBlackTree, ErasingAnUnlinkedNodeTwiceChangesNothing)
{
    PRedBlackTree tree;
    Entry entries[3];
    for (int i = 0; i < 3; ++i) {
        entries[i].key = i;
        tree.insertUnique(&entries[i], compareWith(i));
    }
    Entry stranger;
    tree.erase(&stranger);
    tree.erase(&entries[1]);
    tree.erase(&entries[1]);
    EXPECT_TRUE(isSelfLinked(entries[1]));
    checkTree(tree, {0, 2});
    tree.clear();
}

TEST(PRedBlackTree, ClearUnlinksEveryNodeForReuse)
{
    PRedBlackTree tree;
    auto entries = std::make_unique<Entry[]>(50);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 50; ++i) {
            // 37 and 50 share no factor, so this visits each key from 0 to 49 once in scattered
            // order: 0, 37, 24, 11 and so on.
            entries[i].key = (i * 37) % 50;
            ASSERT_EQ(tree.insertUnique(&entries[i], compareWith(entries[i].key)), nullptr);
        }
        std::set<int> all;
        for (int i = 0; i < 50; ++i)
            all.insert(i);
        checkTree(tree, all);
        tree.clear();
        EXPECT_TRUE(tree.isEmpty());
        for (int i = 0; i < 50; ++i)
            EXPECT_TRUE(isSelfLinked(entries[i]));
    }
}

TEST(PRedBlackTree, CopiedOwnersGetFreshLinks)
{
    PRedBlackTree tree;
    Entry entry;
    entry.key = 3;
    tree.insertUnique(&entry, compareWith(3));
    // The source is linked at this point; copied links would make the copy look like a tree member
    // that no neighbour points to.
    Entry copy(entry);
    EXPECT_TRUE(isSelfLinked(copy));
    EXPECT_EQ(copy.key, 3);
    copy = entry;
    EXPECT_TRUE(isSelfLinked(copy));
    tree.clear();
}
