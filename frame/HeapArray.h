// HeapArray: the library's growable array of plain elements in one Win32-heap buffer.
#pragma once

#include <climits>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "platform/com/ComApi.h"
#include "platform/kernel/Kernel.h"

namespace ltv {

// Thrown when an operation would have to grow, replace or overflow a buffer the array was
// given rather than allocated.
class HeapArrayOwnershipError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A growable array of BSTRs or interface pointers. Elements are copied bitwise: the array never
// frees a string or releases an interface itself (see FreeStrings and ReleaseInterfaceArray).
// Sizes are counted in elements; a buffer always holds exactly the elements its byte size fits.
template <class T>
class HeapArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are copied bitwise");

 public:
  static constexpr std::size_t kElementSize = sizeof(T);

  // An empty array with room for at least `capacity` elements on `heap` (the process heap when
  // NULL). Throws std::bad_alloc when the buffer cannot be allocated.
  explicit HeapArray(int capacity = 0, HANDLE heap = nullptr) : m_heap(HeapOrDefault(heap)) {
    const std::size_t bytes = ComputeAllocSize(capacity < 0 ? 0 : capacity, true);
    m_data = Allocate(bytes);
    if (!m_data) throw std::bad_alloc();
    m_capacity = CapacityOf(bytes);
  }

  // A copy with the same count and capacity; the buffer is exactly capacity elements long.
  // Throws std::bad_alloc when it cannot be allocated.
  HeapArray(const HeapArray& other, HANDLE heap = nullptr)
      : m_heap(HeapOrDefault(heap)), m_count(other.m_count), m_capacity(other.m_capacity) {
    if (m_capacity > 0) {
      m_data = Allocate(static_cast<std::size_t>(m_capacity) * kElementSize);
      if (!m_data) {
        m_count = 0;
        m_capacity = 0;
        throw std::bad_alloc();
      }
      CopyElements(m_data, other.m_data, m_count);
    }
  }

  HeapArray& operator=(const HeapArray&) = delete;

  ~HeapArray() {
    if (m_owns && m_data) Free(m_data);
  }

  int Count() const { return m_count; }
  int Capacity() const { return m_capacity; }
  bool Empty() const { return m_count == 0; }
  bool OwnsBuffer() const { return m_owns; }
  HANDLE Heap() const { return m_heap; }
  T* Data() { return m_data; }
  const T* Data() const { return m_data; }
  T& operator[](int index) { return m_data[index]; }
  const T& operator[](int index) const { return m_data[index]; }
  T* begin() { return m_data; }
  T* end() { return m_data + m_count; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_count; }

  // Works in the caller's buffer of `capacity` elements from now on, without owning it: the
  // array neither frees nor replaces it. Drops (frees) a buffer it owned before.
  void UseBuffer(T* buffer, int capacity) {
    if (m_owns && m_data) Free(m_data);
    m_data = buffer;
    m_capacity = buffer ? capacity : 0;
    m_count = 0;
    m_owns = false;
  }

  // Bytes to allocate for `n` elements. Tight: room for n + 1, rounded up to 16 elements (up to
  // 256 elements) or to 256 elements (beyond). Loose: one and a half times n, at least 16.
  // Sizes beyond what a 32-bit capacity can count give 0, which no allocation satisfies.
  static std::size_t ComputeAllocSize(int n, bool tight) {
    std::int64_t elements = 0;
    if (tight) {
      const std::int64_t needed = static_cast<std::int64_t>(n) + 1;
      const std::int64_t step = n <= 256 ? 16 : 256;
      elements = (needed + step - 1) / step * step;
    } else {
      elements = std::int64_t{3} * n / 2;
      if (elements < 16) elements = 16;
    }
    if (elements > INT_MAX) return 0;
    return static_cast<std::size_t>(elements) * kElementSize;
  }

  // Inserts `item` before `index`; a negative index (or one past the end) appends. False when
  // a larger buffer could not be allocated; the array is then unchanged.
  bool InsertAt(const T& item, int index) {
    const T value = item;  // `item` may live in the buffer that moves below
    if (index < 0 || index > m_count) index = m_count;
    const int tail = m_count - index;
    if (m_count == 0) return Assign(&value, 1, true);
    if (m_capacity > m_count) {
      MoveElements(m_data + index + 1, m_data + index, tail);
      m_data[index] = value;
      ++m_count;
      return true;
    }
    if (!m_owns) throw HeapArrayOwnershipError("You do not own the buffer!");
    const std::size_t bytes = ComputeAllocSize(m_capacity + 1, false);
    T* buffer = Allocate(bytes);
    if (!buffer) return false;
    if (m_data) {
      CopyElements(buffer, m_data, index);
      buffer[index] = value;
      CopyElements(buffer + index + 1, m_data + index, tail);
      Free(m_data);
    } else {
      buffer[0] = value;
    }
    m_capacity = CapacityOf(bytes);
    m_data = buffer;
    ++m_count;
    return true;
  }

  // Replaces the contents by the `n` elements at `source` (which must not lie in this array's
  // buffer when a new one is needed). With reuseBuffer the buffer stays when it is large
  // enough; otherwise a new loose-sized buffer replaces it. False when that allocation failed:
  // the array is then empty without a buffer.
  bool Assign(const T* source, int n, bool reuseBuffer) {
    if (n < 0) n = 0;
    m_count = 0;
    if (m_owns) {
      if (!reuseBuffer || m_capacity < n) {
        if (m_data) Free(m_data);
        const std::size_t bytes = ComputeAllocSize(n, false);
        m_data = Allocate(bytes);
        if (!m_data) {
          m_capacity = 0;
          return false;
        }
        m_capacity = CapacityOf(bytes);
      }
    } else if (!reuseBuffer) {
      throw HeapArrayOwnershipError("");
    } else if (m_capacity < n) {
      throw HeapArrayOwnershipError("Reserved is less than elements");
    }
    m_count = n;
    if (m_data) MoveElements(m_data, source, n);
    return true;
  }

  // Removes `n` elements from `index`; a negative index means the last element, and a run that
  // would pass the end is moved back to end at the last element. Shrinks the buffer when more
  // than 256 places and more than a third of it are empty; false when that smaller buffer
  // could not be allocated (the elements are removed all the same).
  bool RemoveAt(int n, int index) {
    if (n <= 0 || m_count == 0) return true;
    if (n > m_count) n = m_count;
    if (index < 0) index = m_count - 1;
    if (index + n > m_count) index = m_count - n;
    m_count -= n;
    MoveElements(m_data + index, m_data + index + n, m_count - index);
    if (m_owns && std::int64_t{m_count} + 256 < m_capacity &&
        std::int64_t{3} * m_count / 2 < m_capacity) {
      const std::size_t bytes = ComputeAllocSize(m_count, true);
      T* buffer = Allocate(bytes);
      if (!buffer) return false;
      CopyElements(buffer, m_data, m_count);
      Free(m_data);
      m_data = buffer;
      m_capacity = CapacityOf(bytes);
    }
    return true;
  }

  // Empties the array and makes room for at least `n` elements (tight size). Without
  // `reallocate` a large enough owned buffer stays. False when the allocation failed: the array
  // is then empty without a buffer.
  bool Reserve(int n, bool reallocate) {
    if (n < 0) n = 0;
    m_count = 0;
    if (m_owns) {
      if (!reallocate && m_capacity >= n) return true;
      if (m_data) Free(m_data);
    }
    const std::size_t bytes = ComputeAllocSize(n, true);
    m_data = Allocate(bytes);
    if (!m_data) {
      m_capacity = 0;
      return false;
    }
    m_capacity = CapacityOf(bytes);
    m_owns = true;
    return true;
  }

  // Frees an owned buffer; the array is empty, owns its (absent) buffer and allocates anew on
  // the next insertion.
  void Clear() {
    if (!m_data) return;
    if (m_owns) Free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    m_count = 0;
    m_owns = true;
  }

  // BSTR arrays: frees every string, then clears the array.
  void FreeStrings() requires std::same_as<T, BSTR> {
    const int count = m_count;
    for (int i = 0; i < count; ++i) SysFreeString(m_data[i]);
    Clear();
  }

  // BSTR arrays: replaces the strings by independent copies of `source`'s, in order. False when
  // memory ran out; the array then holds the copies made so far.
  bool CopyStrings(const HeapArray& source) requires std::same_as<T, BSTR> {
    if (&source == this) return true;
    FreeStrings();
    for (int i = 0; i < source.m_count; ++i) {
      BSTR copy = SysAllocString(source.m_data[i]);
      if (!copy && source.m_data[i]) return false;
      if (!InsertAt(copy, -1)) {
        SysFreeString(copy);
        return false;
      }
    }
    return true;
  }

 private:
  static HANDLE HeapOrDefault(HANDLE heap) { return heap ? heap : GetProcessHeap(); }
  static int CapacityOf(std::size_t bytes) { return static_cast<int>(bytes / kElementSize); }
  static void CopyElements(T* to, const T* from, int n) {
    if (n > 0)
      std::memcpy(static_cast<void*>(to), from, static_cast<std::size_t>(n) * kElementSize);
  }
  static void MoveElements(T* to, const T* from, int n) {
    if (n > 0)
      std::memmove(static_cast<void*>(to), from, static_cast<std::size_t>(n) * kElementSize);
  }
  T* Allocate(std::size_t bytes) const {
    if (bytes == 0) return nullptr;
    return static_cast<T*>(HeapAlloc(m_heap, 0, bytes));
  }
  void Free(T* block) const { HeapFree(m_heap, 0, block); }

  HANDLE m_heap;
  T* m_data = nullptr;
  int m_count = 0;
  int m_capacity = 0;
  bool m_owns = true;
};

// Releases every non-NULL interface of the array once, then clears it.
template <class I>
void ReleaseInterfaceArray(HeapArray<I*>* array) {
  if (!array) return;
  const int count = array->Count();
  for (int i = 0; i < count; ++i) {
    if (I* item = (*array)[i]) item->Release();
  }
  array->Clear();
}

}  // namespace ltv
