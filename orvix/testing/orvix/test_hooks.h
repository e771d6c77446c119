#pragma once

// Doors into liborvix for its own tests: what the adapter offers, and failures on demand, so
// that tests can walk the paths of hosts with other hardware. Not installed and not for
// hosts; tests reach it by linking the orvix_test_hooks target.

#include "orvix/Device.h"
#include "orvix/export.h"
#include "orvix/sfCanvas.h"

namespace orvix::test_hooks {

// What the adapter behind `d3d` offers; devices made afterwards take a copy.
ORVIX_API AdapterInfo& adapter(Direct3D& d3d);
// The copy a device answers from; changes are heard by everything drawing on it.
ORVIX_API AdapterInfo& adapter(Device& device);
// The next `count` device creations on `d3d` fail with `error`.
ORVIX_API void failDeviceCreations(Direct3D& d3d, HRESULT error, int count);
// The next `count` resets of `device` fail with `error`.
ORVIX_API void failResets(Device& device, HRESULT error, int count);

// The canvas's own Direct3D object (hosts only read it), to change before the device is made.
inline Direct3D& direct3d(sfCanvas& canvas) {
    return const_cast<Direct3D&>(canvas.d3d());
}

} // namespace orvix::test_hooks
