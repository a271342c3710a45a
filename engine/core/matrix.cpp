/*
 * Converts between Matrix4 and the two engine matrix classes. The packed 4x3 form goes both ways
 * through one table of column and row pairs, so the two directions stay inverse for the upper
 * three rows. PMatrix4 keeps Matrix4's element order and is copied as raw bytes.
 */
#include "engine/core/matrix.h"

#include <cstring>

namespace Vudad {

using Vectormath::Scalar::Aos::Matrix4;
using Vectormath::Scalar::Aos::Vector3;

namespace {

struct MatrixPlace
{
    int column;
    int row;
};

// Where each packed element e0..e11 sits in the Matrix4: the first column is spread over e3, e7
// and e11, the translation fills e8..e10.
constexpr MatrixPlace kPackedElementSource[12] = {
    {1, 0}, {1, 1}, {1, 2}, {0, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 1}, {3, 0}, {3, 1}, {3, 2}, {0, 2},
};

} // namespace

PMatrix4x3::PMatrix4x3(const Matrix4& matrix)
{
    for (int element = 0; element < 12; ++element) {
        const MatrixPlace place = kPackedElementSource[element];
        m_elements[element] = matrix.get(place.column, place.row);
    }
}

Matrix4 PMatrix4x3::toMatrix4() const
{
    Matrix4 result;
    for (int element = 0; element < 12; ++element) {
        const MatrixPlace place = kPackedElementSource[element];
        // Matrix4 is indexed column by column: e8 has the place {3, 0} and lands at 3 * 4 + 0 =
        // 12. Rows stop at 2, so the loop never writes elements 3, 7, 11 and 15.
        result.m_elements[place.column * 4 + place.row] = m_elements[element];
    }
    result.m_elements[15] = 1;
    return result;
}

PMatrix4x3& PMatrix4x3::setTranslation(const Vector3& translation)
{
    m_elements[8] = translation.getX();
    m_elements[9] = translation.getY();
    m_elements[10] = translation.getZ();
    return *this;
}

PMatrix4::PMatrix4(const Matrix4& matrix)
{
    std::memcpy(m_elements, matrix.m_elements, sizeof(m_elements));
}

Matrix4 PMatrix4::toMatrix4() const
{
    Matrix4 result;
    std::memcpy(result.m_elements, m_elements, sizeof(m_elements));
    return result;
}

} // namespace Vudad
