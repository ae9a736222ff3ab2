// IJobErrorDescription: one failed task of a job.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IExtent.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts and new
// references to objects; text setters copy the text (NULL stores the empty text); putref_Extent
// holds the given extent (NULL allowed). Indexed getters give E_POINTER for NULL, then NULL and
// holds the given extent (NULL allowed).
inline constexpr IID IID_IJobErrorDescription = {
    0xCCCEF14F, 0xC55F, 0x4407, {0x95, 0x79, 0xDC, 0x65, 0x58, 0xC9, 0x9C, 0x77}};
struct IJobErrorDescription : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_Level(BSTR* outLevel) = 0;
  virtual HRESULT put_Level(BSTR level) = 0;
  // Kept for the caller.
  virtual HRESULT get_AuxValue(DOUBLE* outAuxValue) = 0;
  virtual HRESULT put_AuxValue(DOUBLE auxValue) = 0;
  virtual HRESULT put_SubmitTime(BSTR submitTime) = 0;
  virtual HRESULT get_SubmitTime(BSTR* outSubmitTime) = 0;
  virtual HRESULT put_Message(BSTR message) = 0;
  virtual HRESULT get_Message(BSTR* outMessage) = 0;
  virtual HRESULT putref_Extent(IExtent* extent) = 0;
  virtual HRESULT get_Extent(IExtent** outExtent) = 0;
};
template <>
constexpr const IID& IidOf<IJobErrorDescription>() {
  return IID_IJobErrorDescription;
}
