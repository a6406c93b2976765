/*
 * Decodes PNG bytes into packed 8-bit RGBA rows through a gdk-pixbuf loader. The whole buffer is
 * written and the loader closed, the pixbuf is widened to four channels, and the rows are copied
 * out without the pixbuf's padding. Any failure gives nothing.
 */
#include "platform/context/png_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

#include "gobject_ptr.h"

namespace platform {

std::optional<DefaultWindowIcon> decode_png_rgba(std::span<const std::uint8_t> png) {
  detail::GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return std::nullopt;
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr);
  // The loader is closed even after a failed write, and both results are checked only then.
  if (!gdk_pixbuf_loader_close(loader.get(), nullptr) || !written) return std::nullopt;
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (decoded == nullptr || gdk_pixbuf_get_bits_per_sample(decoded) != 8) return std::nullopt;
  detail::GObjectPtr<GdkPixbuf> rgba(gdk_pixbuf_add_alpha(decoded, false, 0, 0, 0));
  if (!rgba) return std::nullopt;

  DefaultWindowIcon image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba.get()));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba.get()));
  // Pixbuf rows may be padded, so each row is copied at its packed length: width 3 gives 12 bytes,
  // read at each stride.
  const std::size_t row_bytes = std::size_t{image.width} * 4;
  const std::size_t stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(rgba.get()));
  const guint8* source = gdk_pixbuf_read_pixels(rgba.get());
  image.pixels.resize(row_bytes * image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::memcpy(image.pixels.data() + y * row_bytes, source + y * stride, row_bytes);
  }
  return image;
}

}  // namespace platform
