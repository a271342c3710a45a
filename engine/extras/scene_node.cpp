/*
 * Links nodes into a forest through parent, first-child and next-sibling pointers, and converts
 * between local and world matrices. Nodes do not own each other: unlinking or destroying one never
 * deletes another. Both adding and destroying a node go through removeChild, which keeps the
 * sibling chain whole. Placing a node at a world matrix relies on its parent's placement, so
 * parents have to be placed before their children.
 */
#include "engine/extras/scene_node.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/reflection.h"

namespace Vudad::PScene {

using Vectormath::Scalar::Aos::Matrix4;

namespace {

// The full product, bottom rows included.
Matrix4 product(const Matrix4& a, const Matrix4& b)
{
    Matrix4 result;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.get(k, row) * b.get(column, k);
            // Storage is column by column: column 3, row 1 lands in element 3 * 4 + 1 = 13.
            result.m_elements[column * 4 + row] = sum;
        }
    }
    return result;
}

} // namespace

// The three link pointers keep their null defaults. The world matrix pointer is shared, so a
// placement written through the copy also shows in the original.
PNode::PNode(const PNode& other)
    : m_worldMatrix(other.m_worldMatrix), m_localMatrix(other.m_localMatrix), m_name(other.m_name)
{
}

// The target keeps its own parent, siblings and children; only its matrices and name change.
PNode& PNode::operator=(const PNode& other)
{
    m_worldMatrix = other.m_worldMatrix;
    m_localMatrix = other.m_localMatrix;
    m_name = other.m_name;
    return *this;
}

PNode::~PNode()
{
    if (m_parent)
        m_parent->removeChild(*this);
    // Each pass takes the head off the chain, reading its next pointer before clearing it, so no
    // child is left pointing at this node or at a former sibling.
    while (PNode* child = m_firstChild) {
        m_firstChild = child->m_next;
        child->m_next = nullptr;
        child->m_parent = nullptr;
    }
}

void PNode::addChild(PNode& child)
{
    // The walk starts at this node itself, so adding a node to itself is caught by the same test
    // as adding an ancestor.
    for (const PNode* ancestor = this; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor == &child) {
            printMessage(MessageWarning, "PNode::addChild: '%s' cannot become a child of '%s', which it holds\n",
                         child.m_name.c_str() ? child.m_name.c_str() : "", m_name.c_str() ? m_name.c_str() : "");
            return;
        }
    }
    // Must come before linking, since removeChild clears the child's next pointer. A child already
    // held here moves to the front: A, B, C becomes C, A, B when C is added again.
    if (child.m_parent)
        child.m_parent->removeChild(child);
    child.m_parent = this;
    child.m_next = m_firstChild;
    m_firstChild = &child;
}

void PNode::removeChild(PNode& child)
{
    if (child.m_parent != this)
        return;
    // Following the address of each link lets the head and later children be unlinked alike:
    // removing A from A, B writes B straight into m_firstChild.
    for (PNode** link = &m_firstChild; *link; link = &(*link)->m_next) {
        if (*link == &child) {
            *link = child.m_next;
            child.m_next = nullptr;
            break;
        }
    }
    child.m_parent = nullptr;
}

Matrix4 PNode::calculateWorldMatrix() const
{
    Matrix4 world = m_localMatrix.toMatrix4();
    for (const PNode* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        // The ancestor goes on the left, so a point passes through the node's own matrix first and
        // the root's last.
        world = ancestor->m_localMatrix.toMatrix4() * world;
        // Resets the bottom row to 0, 0, 0, 1 after each product, so nothing projective builds up
        // along the chain. A root skips the loop and returns its local matrix with its bottom row
        // as stored.
        world.setCol(3, {world.get(3, 0), world.get(3, 1), world.get(3, 2), 1});
        for (int column = 0; column < 3; ++column)
            world.m_elements[column * 4 + 3] = 0;
    }
    return world;
}

void PNode::setMatricesForWorldMatrix(const PMatrix4& world)
{
    // Without a parent the identity makes the local matrix equal the world placement.
    Matrix4 parentWorld = Matrix4::identity();
    if (m_parent)
        parentWorld = m_parent->m_worldMatrix ? m_parent->m_worldMatrix->m_matrix.toMatrix4()
                                              : m_parent->calculateWorldMatrix();
    // Solves parent * local = world. With a parent moved by 10 along x and a requested x of 12,
    // the local x becomes 2.
    m_localMatrix = PMatrix4(product(affineInverse(parentWorld), world.toMatrix4()));
    if (m_worldMatrix)
        m_worldMatrix->m_matrix = PMatrix4x3(world.toMatrix4());
}

PNode* PNode::findChildNodeWithName(const char* name)
{
    if (!name || !*name)
        return nullptr;
    PNode* found = nullptr;
    // Pre-order without a stack: down to the first child, else on to the next sibling of the
    // nearest node that has one, never above this node.
    for (PNode* node = this; node;) {
        // The walk goes on after a match, so a later one replaces it and the whole subtree is
        // visited.
        if (const char* own = node->m_name.c_str(); own && std::strcmp(own, name) == 0)
            found = node;
        if (node->m_firstChild) {
            node = node->m_firstChild;
            continue;
        }
        // Climbs until a node has a next sibling. Stopping at this node keeps the walk away from
        // its own siblings, which lie outside the subtree.
        while (node != this && !node->m_next)
            node = node->m_parent;
        node = node == this ? nullptr : node->m_next;
    }
    return found;
}

} // namespace Vudad::PScene

// The link pointers are registered along with the other fields; calculateWorldMatrix is not among
// the registered methods.
VUDAD_CLASS_BEGIN(Vudad::PScene::PNode, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_parent, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_firstChild, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_next, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_worldMatrix, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_localMatrix, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_name, Vudad::MemberFlags::Attribute10)
    VUDAD_METHOD("getParent", &Class::getParent)
    VUDAD_METHOD("getFirstChild", &Class::getFirstChild)
    VUDAD_METHOD("getNextSibling", &Class::getNextSibling)
    VUDAD_METHOD("getLocalToWorldMatrix", &Class::getLocalToWorldMatrix)
    VUDAD_METHOD("setLocalToWorldMatrix", &Class::setLocalToWorldMatrix)
    VUDAD_METHOD("getLocalMatrix", &Class::getLocalMatrix)
    VUDAD_METHOD("setLocalMatrix", &Class::setLocalMatrix)
    VUDAD_METHOD("setName", &Class::setName)
    VUDAD_METHOD("getName", &Class::getName)
    VUDAD_METHOD("addChild", &Class::addChild)
    VUDAD_METHOD("removeChild", &Class::removeChild)
    VUDAD_METHOD("setMatricesForWorldMatrix", &Class::setMatricesForWorldMatrix)
    VUDAD_METHOD("findChildNodeWithName", &Class::findChildNodeWithName)
VUDAD_CLASS_END()
