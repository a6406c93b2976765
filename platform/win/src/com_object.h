// Small COM helpers: an owning interface reference, a reference-counted base for our own objects
// that implement one interface, and event or completion handlers made from a callable.
#pragma once

#include <windows.h>

#include <unknwn.h>

#include <atomic>
#include <functional>
#include <utility>

namespace platform::win {

// IUnknown's IID, our own constant: the system's comes with a library of thousands of them.
inline constexpr GUID kIidUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Owns one reference to a COM interface.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  // Takes over a reference that the caller already owns.
  static ComRef adopt(T* p) {
    ComRef r;
    r.p_ = p;
    return r;
  }
  // Adds a reference of its own.
  static ComRef share(T* p) {
    if (p) p->AddRef();
    return adopt(p);
  }
  ComRef(const ComRef& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComRef(ComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComRef& operator=(ComRef other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComRef() { reset(); }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out parameters: releases what is held and returns the slot.
  T** put() {
    reset();
    return &p_;
  }

 private:
  T* p_ = nullptr;
};

// Implements IUnknown for an object of ours that exposes `Interface` (which names its IID as
// `Interface::kIid`). Starts with one reference, owned by whoever made it.
template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, kIidUnknown) || IsEqualIID(iid, Interface::kIid)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

namespace com_detail {
template <class Method>
struct InvokeTraits;
template <class I, class... Args>
struct InvokeTraits<HRESULT (STDMETHODCALLTYPE I::*)(Args...)> {
  template <class Interface>
  class Handler final : public ComObject<Interface> {
   public:
    explicit Handler(std::function<HRESULT(Args...)> fn) : fn_(std::move(fn)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return fn_(args...); }

   private:
    std::function<HRESULT(Args...)> fn_;
  };
};
}  // namespace com_detail

// A handler object whose Invoke calls `fn` with Invoke's arguments.
template <class Interface, class Fn>
ComRef<Interface> make_handler(Fn&& fn) {
  using Traits = com_detail::InvokeTraits<decltype(&Interface::Invoke)>;
  using Handler = typename Traits::template Handler<Interface>;
  return ComRef<Interface>::adopt(new Handler(std::forward<Fn>(fn)));
}

}  // namespace platform::win
