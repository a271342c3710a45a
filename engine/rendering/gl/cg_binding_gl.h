#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// Cg parameters and their bindings to the vertex and fragment programs.
namespace Vudad::PRendering {

class alignas(4) PCgParameterGL : public PBase
{
};

class alignas(4) PCgBindingGL : public PBase
{
};

class PCgBindingVpGL : public PCgBindingGL
{
};

class PCgBindingFpGL : public PCgBindingGL
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PCgParameterGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PCgBindingGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PCgBindingVpGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PCgBindingFpGL)
