#pragma once
// JPEG files of noise written with libjpeg, for the decoders and the server's picture checks:
// baseline, libjpeg's simple progression, or a scan script of the caller's.
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace testsupport {

inline std::string noiseJpeg(int w, int h, bool progressive = false, const std::vector<jpeg_scan_info>* scans = nullptr) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    if (progressive) jpeg_simple_progression(&c);
    if (scans) {
        c.scan_info = scans->data();
        c.num_scans = int(scans->size());
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(std::size_t(w) * 3);
    std::uint32_t noise = 777;
    while (c.next_scanline < c.image_height) {
        for (auto& b : row) b = JSAMPLE((noise = noise * 1103515245u + 12345u) >> 24);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

} // namespace testsupport
