#pragma once

#include <cmath>
#include <gtest/gtest.h>

// Element-by-element comparison of two float records that names the first element out of
// tolerance (0 = exact).
template <class A, class B> void expectElementsNear(const A& actual, const B& expected, float tolerance = 0)
{
    static_assert(sizeof(actual.m_elements) == sizeof(expected.m_elements));
    constexpr int kCount = sizeof(actual.m_elements) / sizeof(float);
    for (int i = 0; i < kCount; ++i) {
        if (!(std::abs(actual.m_elements[i] - expected.m_elements[i]) <= tolerance)) {
            ADD_FAILURE() << "element " << i << " is " << actual.m_elements[i] << ", expected "
                          << expected.m_elements[i];
            return;
        }
    }
}
