/*
 * Decodes a PNG held in memory into top-down 32-bit BGRA pixels with the Windows Imaging
 * Component, returning nothing when any step fails. A factory wraps the bytes in a stream, decodes
 * frame 0, converts it to BGRA, and the pixels are copied out. The COM objects live in an inner
 * scope so they are released before COM is uninitialized.
 */
#include "wic_png.h"

#include <wincodec.h>
#include <windows.h>

namespace lumeta::testing {
namespace {

// Holds one COM reference and releases it on destruction. Copying is deleted so a reference is
// never released twice.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

}  // namespace

std::optional<BgraImage> decode_png_bgra(std::span<const std::uint8_t> png) {
  const HRESULT initialized = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  std::optional<BgraImage> result;
  {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    BgraImage image;
    // The && chain stops at the first failing call, so later pointers stay null and are never
    // dereferenced.
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(factory.out()))) &&
        SUCCEEDED(factory->CreateStream(stream.out())) &&
        SUCCEEDED(stream->InitializeFromMemory(const_cast<BYTE*>(png.data()),
                                               static_cast<DWORD>(png.size()))) &&
        SUCCEEDED(factory->CreateDecoderFromStream(
            stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())) &&
        SUCCEEDED(decoder->GetFrame(0, frame.out())) &&
        SUCCEEDED(factory->CreateFormatConverter(converter.out())) &&
        SUCCEEDED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                        WICBitmapDitherTypeNone, nullptr, 0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&image.width, &image.height))) {
      // Rows are packed at 4 bytes per pixel. For example, a 3×2 image needs 24 bytes. The size_t
      // widening keeps the product from overflowing 32 bits.
      image.pixels.resize(std::size_t{image.width} * image.height * 4);
      if (SUCCEEDED(converter->CopyPixels(nullptr, image.width * 4,
                                          static_cast<UINT>(image.pixels.size()),
                                          image.pixels.data()))) {
        result = std::move(image);
      }
    }
  }
  // Balances only a successful CoInitializeEx, which includes S_FALSE when COM was already started
  // on this thread.
  if (SUCCEEDED(initialized)) CoUninitialize();
  return result;
}

}  // namespace lumeta::testing
