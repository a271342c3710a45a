/*
 * Exercises the PNode hierarchy: linking and moving children, refusing loops, searching by name,
 * solving a local matrix from a wanted world placement, and ending a parent, with one test making
 * such calls from Lua. The tests read the tree back through its own links, so they see sibling
 * order as well as membership. Nodes are locals that refer to each other by address, and a parent
 * does not own its children.
 */
#include "engine/extras/scene_node.h"
#include "tests/engine/core/matrix_expect.h"
#include "tests/engine/extras/extras_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Vudad;
using namespace Vudad::PScene;
using namespace Vudad::Vectormath::Scalar::Aos;

namespace {

// Walks the sibling links from the first child. A childless node gives an empty vector, and the
// walk ends only at a null link, so a looped chain would hang here.
std::vector<PNode*> children(const PNode& node)
{
    std::vector<PNode*> chain;
    for (PNode* child = node.getFirstChild(); child; child = child->getNextSibling())
        chain.push_back(child);
    return chain;
}

// The four braces are columns, so the offset sits in the last one.
PMatrix4 translation(float x, float y, float z)
{
    return PMatrix4(Matrix4({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}));
}

class SceneNodes : public ExtrasTest::StartedScripts
{
};

} // namespace

TEST_F(SceneNodes, ChildrenChainNewestFirstAndMoveBetweenParents)
{
    PNode n, m, a, b, c;
    n.addChild(a);
    n.addChild(b);
    EXPECT_EQ(children(n), (std::vector<PNode*>{&b, &a}));
    EXPECT_EQ(a.getParent(), &n);

    // No removeChild comes first: addChild itself has to unlink a from n, or n's chain would still
    // reach it.
    m.addChild(a);
    EXPECT_EQ(children(n), std::vector<PNode*>{&b});
    EXPECT_EQ(a.getParent(), &m);

    n.addChild(a);
    n.addChild(c);
    // Adding a again and then c gave the chain c, a, b, so the removal has to join c to b.
    n.removeChild(a); // the middle one
    EXPECT_EQ(children(n), (std::vector<PNode*>{&c, &b}));
    EXPECT_EQ(a.getParent(), nullptr);
    EXPECT_EQ(a.getNextSibling(), nullptr);
    m.removeChild(b); // not m's
    EXPECT_EQ(b.getParent(), &n);
    EXPECT_EQ(children(n), (std::vector<PNode*>{&c, &b}));
}

TEST_F(SceneNodes, ANodeThatHoldsTheNewParentIsRefusedWithAWarning)
{
    vtest::LogCapture log;
    PNode root, middle, leaf;
    root.setName("root");
    leaf.setName("leaf");
    root.addChild(middle);
    middle.addChild(leaf);
    // This would close the loop root, middle, leaf, root. Adding leaf to itself is the shortest
    // such loop.
    leaf.addChild(root);
    leaf.addChild(leaf);
    EXPECT_EQ(root.getParent(), nullptr);
    EXPECT_EQ(leaf.getFirstChild(), nullptr);
    EXPECT_EQ(children(middle), std::vector<PNode*>{&leaf});
    EXPECT_TRUE(log.contains(1, "PNode::addChild: 'root' cannot become a child of 'leaf', which it holds\n"));
    // One line for each of the two refused calls; the accepted ones log nothing.
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(root.findChildNodeWithName("leaf"), &leaf); // every walk still ends
}

TEST_F(SceneNodes, TheSearchReturnsTheLastMatchInPreOrderWithinTheSubtree)
{
    PNode n, child, grandchild, other, outside;
    n.setName("lamp");
    grandchild.setName("lamp");
    other.setName("lamp");
    outside.setName("lamp");
    n.addChild(other);
    n.addChild(child); // chain: child, other
    child.addChild(grandchild);
    outside.addChild(n);

    // Below n the order is child, grandchild, other, and the last "lamp" there is other.
    EXPECT_EQ(n.findChildNodeWithName("lamp"), &other);
    // The walk must not run on to child's sibling, which would give other instead.
    EXPECT_EQ(child.findChildNodeWithName("lamp"), &grandchild);
    n.removeChild(other);
    EXPECT_EQ(n.findChildNodeWithName("lamp"), &grandchild);
    EXPECT_EQ(n.findChildNodeWithName("Lamp"), nullptr);
    EXPECT_EQ(n.findChildNodeWithName(""), nullptr);
    // The child that was never given a name does not match a null name either.
    EXPECT_EQ(n.findChildNodeWithName(nullptr), nullptr);
}

TEST_F(SceneNodes, PlacingANodeSolvesItsLocalMatrixFromItsParentsPlacement)
{
    PNode root;
    PWorldMatrix placement;
    root.setLocalToWorldMatrix(&placement);
    // Without a parent the local matrix equals the world matrix, and the node's own placement
    // object receives it too.
    root.setMatricesForWorldMatrix(translation(3, 4, 0));
    expectElementsNear(root.getLocalMatrix(), translation(3, 4, 0));
    expectElementsNear(placement.m_matrix.toMatrix4(), translation(3, 4, 0).toMatrix4());

    // The parent has no placement object: its chained matrices count.
    PNode grandparent, parent, child;
    grandparent.setLocalMatrix(translation(0, 0, 5));
    parent.setLocalMatrix(translation(1, 0, 0));
    grandparent.addChild(parent);
    parent.addChild(child);
    child.setMatricesForWorldMatrix(translation(3, 4, 0));
    // The chain puts the parent at (1, 0, 5), so (3, 4, 0) less that leaves (2, 4, -5).
    expectElementsNear(child.getLocalMatrix(), translation(2, 4, -5));
    expectElementsNear(child.calculateWorldMatrix(), translation(3, 4, 0).toMatrix4());

    // A placement object of the parent wins over its chain, and is read, not written.
    PWorldMatrix parentPlacement;
    // This leaves out the grandparent's 5 in z, so the solved z becomes 0 where the chain gave -5.
    parentPlacement.m_matrix.setTranslation(Vector3(1, 0, 0));
    parent.setLocalToWorldMatrix(&parentPlacement);
    child.setMatricesForWorldMatrix(translation(3, 4, 0));
    expectElementsNear(child.getLocalMatrix(), translation(2, 4, 0));

    // A new local matrix leaves the placement object as it was.
    root.setLocalMatrix(translation(9, 9, 9));
    expectElementsNear(placement.m_matrix.toMatrix4(), translation(3, 4, 0).toMatrix4());
}

TEST_F(SceneNodes, AnEndedParentLeavesItsChildrenAsRoots)
{
    PNode a, b;
    PNode grandparent;
    {
        // The parent ends at the inner brace while its own parent and both children live on, so it
        // has to clear links above and below itself.
        PNode parent;
        grandparent.addChild(parent);
        parent.addChild(a);
        parent.addChild(b);
    }
    EXPECT_EQ(grandparent.getFirstChild(), nullptr);
    for (PNode* node : {&a, &b}) {
        EXPECT_EQ(node->getParent(), nullptr);
        EXPECT_EQ(node->getNextSibling(), nullptr);
    }
}

TEST_F(SceneNodes, ScriptsBuildAndSearchAHierarchy)
{
    PNode root, child;
    setGlobal("root", &root);
    setGlobal("child", &child);
    ASSERT_EQ(lua.run("child:setName('arm')\n"
                      "root:addChild(child)\n"
                      "found = root:findChildNodeWithName('arm') ~= nil\n"
                      "orphan = child:getFirstChild() == nil\n"),
              "");
    EXPECT_EQ(root.getFirstChild(), &child);
    EXPECT_STREQ(child.getName().c_str(), "arm");
    for (const char* global : {"found", "orphan"}) {
        lua_getglobal(lua.L, global);
        // The global just fetched is on top of the stack. A name the script never set reads as
        // nil, which counts as false and fails.
        EXPECT_TRUE(lua_toboolean(lua.L, -1)) << global;
    }
}
