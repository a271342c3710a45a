#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/matrix.h"
#include "engine/core/pstring.h"
#include "engine/extras/camera.h"

// The nodes of a scene hierarchy.
namespace Vudad::PScene {

// A named transform in a forest of nodes: a parent, children newest first, a matrix relative
// to the parent and, optionally, a world placement it does not own. Nothing propagates
// matrices by itself: a placement changes only through setMatricesForWorldMatrix.
class PNode : public PBase
{
public:
    PNode() = default;
    // A copy has the original's matrices and name but stands alone in the hierarchy.
    PNode(const PNode& other);
    PNode& operator=(const PNode& other);
    // Leaves its parent and turns its children into roots.
    ~PNode();

    PNode* getParent() const { return m_parent; }
    PNode* getFirstChild() const { return m_firstChild; }
    PNode* getNextSibling() const { return m_next; }
    PWorldMatrix* getLocalToWorldMatrix() const { return m_worldMatrix; }
    void setLocalToWorldMatrix(PWorldMatrix* worldMatrix) { m_worldMatrix = worldMatrix; }
    const PMatrix4& getLocalMatrix() const { return m_localMatrix; }
    void setLocalMatrix(const PMatrix4& matrix) { m_localMatrix = matrix; }
    void setName(const char* name) { m_name.assign(name); }
    const PString& getName() const { return m_name; }

    // Makes the node this node's first child, taking it from its parent. The node itself or
    // an ancestor would close a cycle: refused with a warning, nothing changes.
    void addChild(PNode& child);
    // Nothing for a node that is not this node's child.
    void removeChild(PNode& child);
    // The local matrices of the node and its ancestors multiplied as affine transforms.
    Vectormath::Scalar::Aos::Matrix4 calculateWorldMatrix() const;
    // Sets the local matrix so that the node stands at the world placement, given the parent's
    // placement (its world matrix object, else its chained matrices), and writes the placement
    // into the node's world matrix object. Children are left as they are.
    void setMatricesForWorldMatrix(const PMatrix4& world);
    // The last node of the subtree (the node itself first, then depth first in chain order)
    // with exactly that name; null for a null or empty name or none.
    PNode* findChildNodeWithName(const char* name);

    PNode* m_next = nullptr; // the next sibling
    PNode* m_parent = nullptr;
    PNode* m_firstChild = nullptr;
    PWorldMatrix* m_worldMatrix = nullptr; // not owned; null: none
    PMatrix4 m_localMatrix{Vectormath::Scalar::Aos::Matrix4::identity()};
    PString m_name;
};

} // namespace Vudad::PScene

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PScene::PNode)
