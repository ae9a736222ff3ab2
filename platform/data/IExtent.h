// IExtent: a rectangle given by its minimum and maximum coordinates.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// A new extent is all zeros; answers IExtent, IClone, IPersistStream and IXMLSerialize.
inline constexpr CLSID CLSID_Extent = {
    0x30707212, 0x52D5, 0x11D0, {0xA8, 0xF2, 0x00, 0x60, 0x8C, 0x85, 0xED, 0xE5}};

// Coordinates are kept as given: nothing checks that a minimum is below its maximum. Getters
// give E_POINTER for a NULL out-pointer.
inline constexpr IID IID_IExtent = {
    0x1B077914, 0x38C5, 0x11D0, {0x92, 0xD2, 0x00, 0x80, 0x5F, 0x7C, 0x28, 0xB0}};
struct IExtent : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_XMin(double* outValue) = 0;  // slot 3
  virtual HRESULT put_XMin(double value) = 0;      // slot 4
  virtual HRESULT get_YMin(double* outValue) = 0;  // slot 5
  virtual HRESULT put_YMin(double value) = 0;      // slot 6
  virtual HRESULT get_XMax(double* outValue) = 0;  // slot 7
  virtual HRESULT put_XMax(double value) = 0;      // slot 8
  virtual HRESULT get_YMax(double* outValue) = 0;  // slot 9
  virtual HRESULT put_YMax(double value) = 0;      // slot 10
  // Sets all four coordinates at once.
  virtual HRESULT PutCoords(double xMin, double yMin, double xMax, double yMax) = 0;  // slot 11
  // Gives all four coordinates; E_POINTER unless every out-pointer is given.
  virtual HRESULT QueryCoords(double* outXMin, double* outYMin, double* outXMax,
                              double* outYMax) = 0;  // slot 12
};
template <>
constexpr const IID& IidOf<IExtent>() {
  return IID_IExtent;
}
