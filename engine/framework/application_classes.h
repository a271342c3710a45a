/*
 * Declares the descriptors through which the application and viewport classes are looked up by
 * type.
 */
#pragma once

#include "engine/core/class_descriptor.h"
#include "engine/framework/application.h"
#include "engine/framework/application_viewport.h"

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PApplication)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PApplicationViewport)
