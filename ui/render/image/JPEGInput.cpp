#include "ui/render/image/JPEGInput.h"

#include "ui/kernel/File.h"
#include "ui/kernel/MemoryHeap.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

// Every libjpeg call that may raise an error runs inside a small guard function whose frame arms
// the input's jump buffer and holds nothing with a destructor.

namespace Vantorium::Render::JPEG {

namespace {

constexpr size_t ReadBufferSize = 2048;
constexpr int ReadyState = 202; // the decompressor's state after a header
const JOCTET EndOfImage[2] = {0xFF, JPEG_EOI};

struct FileSource {
    jpeg_source_mgr Pub;
    File* pFile;
    bool StartOfFile;
    JOCTET Buffer[ReadBufferSize];
};

struct MemorySource {
    jpeg_source_mgr Pub;
};

} // namespace

struct JPEGInputImpl_jpeglib::State {
    jpeg_decompress_struct Info;
    struct Errors {
        jpeg_error_mgr Pub;
        char Message[200];
        jmp_buf* pJump;
    } Error;
    jpeg_progress_mgr Progress;
    jmp_buf Jump;
    jpeg_source_mgr* pSource;
    bool SourceIsFile;
    bool Created;
};

namespace {

using State = JPEGInputImpl_jpeglib::State;

State* StateOf(j_common_ptr cinfo) { return reinterpret_cast<State*>(cinfo); }

void OnErrorExit(j_common_ptr cinfo)
{
    State* s = StateOf(cinfo);
    char text[JMSG_LENGTH_MAX];
    text[0] = 0;
    (*cinfo->err->format_message)(cinfo, text);
    std::snprintf(s->Error.Message, sizeof(s->Error.Message), "%s", text);
    longjmp(*s->Error.pJump, 1);
}

void OnProgress(j_common_ptr cinfo)
{
    State* s = StateOf(cinfo);
    if (s->Info.input_scan_number > MaxScans) {
        std::snprintf(s->Error.Message, sizeof(s->Error.Message), "Too many scans");
        longjmp(s->Jump, 1);
    }
}

void InitFileSource(j_decompress_ptr cinfo) { reinterpret_cast<FileSource*>(cinfo->src)->StartOfFile = true; }

boolean FillFileSource(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    int32_t n = src->pFile->Read(src->Buffer, int32_t(ReadBufferSize));
    if (n <= 0) {
        if (src->StartOfFile) return FALSE;
        // A file that ends early is closed with an end-of-image marker: libjpeg finishes with what it has.
        src->Buffer[0] = 0xFF;
        src->Buffer[1] = JPEG_EOI;
        n = 2;
    } else if (src->StartOfFile && n >= 4 && src->Buffer[0] == 0xFF && src->Buffer[1] == 0xD9 &&
               src->Buffer[2] == 0xFF && src->Buffer[3] == 0xD8) {
        // Some encoders put an end-of-image marker first: read it as an empty tables stream.
        src->Buffer[1] = 0xD8;
        src->Buffer[3] = 0xD9;
    }
    src->Pub.next_input_byte = src->Buffer;
    src->Pub.bytes_in_buffer = size_t(n);
    src->StartOfFile = false;
    return TRUE;
}

void SkipFileSource(j_decompress_ptr cinfo, long count)
{
    if (count < 1) return;
    jpeg_source_mgr* src = cinfo->src;
    while (size_t(count) > src->bytes_in_buffer) {
        count -= long(src->bytes_in_buffer);
        if (!FillFileSource(cinfo)) {
            src->bytes_in_buffer = 0;
            return;
        }
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}
void InitMemorySource(j_decompress_ptr) {}

boolean FillMemorySource(j_decompress_ptr cinfo)
{
    cinfo->src->next_input_byte = EndOfImage;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

void SkipMemorySource(j_decompress_ptr cinfo, long count)
{
    if (count < 1) return;
    jpeg_source_mgr* src = cinfo->src;
    if (size_t(count) > src->bytes_in_buffer) {
        src->bytes_in_buffer = 0;
        return;
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}

jpeg_source_mgr* MakeFileSource(File* file)
{
    const AllocLabel label(2);
    auto* src = static_cast<FileSource*>(GlobalHeap->Alloc(sizeof(FileSource), &label));
    if (!src) return nullptr;
    std::memset(src, 0, sizeof(FileSource));
    src->Pub.init_source = InitFileSource;
    src->Pub.fill_input_buffer = FillFileSource;
    src->Pub.skip_input_data = SkipFileSource;
    src->Pub.resync_to_restart = jpeg_resync_to_restart;
    src->Pub.term_source = TermSource;
    src->pFile = file;
    file->AddRef();
    return &src->Pub;
}

jpeg_source_mgr* MakeMemorySource(const uint8_t* data, uint64_t size)
{
    const AllocLabel label(2);
    auto* src = static_cast<MemorySource*>(GlobalHeap->Alloc(sizeof(MemorySource), &label));
    if (!src) return nullptr;
    std::memset(src, 0, sizeof(MemorySource));
    src->Pub.init_source = InitMemorySource;
    src->Pub.fill_input_buffer = FillMemorySource;
    src->Pub.skip_input_data = SkipMemorySource;
    src->Pub.resync_to_restart = jpeg_resync_to_restart;
    src->Pub.term_source = TermSource;
    src->Pub.next_input_byte = data;
    src->Pub.bytes_in_buffer = size_t(size);
    return &src->Pub;
}

void FreeSource(State* s)
{
    if (!s->pSource) return;
    if (s->SourceIsFile) reinterpret_cast<FileSource*>(s->pSource)->pFile->Release();
    GlobalHeap->Free(s->pSource);
    s->pSource = nullptr;
    if (s->Created) s->Info.src = nullptr;
}

bool GuardedCreate(State* s)
{
    if (setjmp(s->Jump)) return false;
    jpeg_create_decompress(&s->Info);
    s->Created = true;
    return true;
}

bool HeaderWithinBudget(State* s)
{
    const uint64_t w = s->Info.image_width, h = s->Info.image_height;
    if (w && h && w <= ImageMaxSide && h <= ImageMaxSide && w * h <= PixelBudget) return true;
    std::snprintf(s->Error.Message, sizeof(s->Error.Message), "Image too large");
    return false;
}

bool GuardedReadHeader(State* s, bool requireImage)
{
    if (setjmp(s->Jump)) return false;
    const int result = jpeg_read_header(&s->Info, requireImage ? TRUE : FALSE);
    if (result == JPEG_SUSPENDED) return false;
    return !requireImage || HeaderWithinBudget(s);
}

bool GuardedStart(State* s, bool decompress, bool rgba)
{
    if (setjmp(s->Jump)) return false;
    if (s->Info.global_state != ReadyState) {
        if (jpeg_read_header(&s->Info, TRUE) != JPEG_HEADER_OK) return false;
        if (!HeaderWithinBudget(s)) return false;
    }
    if (!decompress) return true;
    s->Info.out_color_space = rgba ? JCS_EXT_RGBA : JCS_RGB;
    return jpeg_start_decompress(&s->Info) == TRUE;
}

bool GuardedReadScanline(State* s, uint8_t* row)
{
    if (setjmp(s->Jump)) return false;
    if (s->Info.output_scanline >= s->Info.output_height) return false;
    JSAMPROW rows[1] = {row};
    return jpeg_read_scanlines(&s->Info, rows, 1) == 1;
}

bool GuardedFinish(State* s)
{
    if (setjmp(s->Jump)) return false;
    jpeg_finish_decompress(&s->Info);
    return true;
}

bool GuardedAbort(State* s)
{
    if (setjmp(s->Jump)) return false;
    jpeg_abort_decompress(&s->Info);
    return true;
}

bool GuardedCoefficients(State* s, void** out)
{
    if (setjmp(s->Jump)) return false;
    *out = jpeg_read_coefficients(&s->Info);
    return *out != nullptr;
}

} // namespace

JPEGInputImpl_jpeglib::JPEGInputImpl_jpeglib(Way way, File* file, const uint8_t* data, uint64_t size)
{
    const AllocLabel label(2);
    void* block = GlobalHeap->Alloc(sizeof(State), 32, &label);
    if (!block) {
        Flags = Flag_Error;
        return;
    }
    std::memset(block, 0, sizeof(State));
    pState = static_cast<State*>(block);
    State* s = pState;
    s->Info.err = jpeg_std_error(&s->Error.Pub);
    s->Error.Pub.error_exit = OnErrorExit;
    s->Error.pJump = &s->Jump;
    if (!GuardedCreate(s)) {
        Flags = Flag_Error;
        return;
    }
    s->Info.mem->max_memory_to_use = long(PixelBudget * 16);
    s->Progress.progress_monitor = OnProgress;
    s->Info.progress = &s->Progress;
    if (way == Way_Memory) {
        if (!data || !size) return;
        s->pSource = MakeMemorySource(data, size);
        s->SourceIsFile = false;
    } else {
        if (!file || !file->IsValid()) return;
        s->pSource = MakeFileSource(file);
        s->SourceIsFile = true;
    }
    if (!s->pSource) return;
    s->Info.src = s->pSource;
    const bool ok = way == Way_Image ? GuardedStart(s, false, false) : GuardedReadHeader(s, false);
    if (!ok) {
        jpeg_destroy_decompress(&s->Info);
        s->Created = false;
        Flags = Flag_Error;
        return;
    }
    Flags |= Flag_HeaderRead;
}

JPEGInputImpl_jpeglib::~JPEGInputImpl_jpeglib()
{
    if (!pState) return;
    FinishImage();
    FreeSource(pState);
    if (pState->Created) jpeg_destroy_decompress(&pState->Info);
    GlobalHeap->Free(pState);
}

const char* JPEGInputImpl_jpeglib::GetError() const { return pState ? pState->Error.Message : ""; }

bool JPEGInputImpl_jpeglib::UseFileSource(File* file)
{
    if (HasError() || !pState || !file || !file->IsValid()) return false;
    jpeg_source_mgr* src = MakeFileSource(file);
    if (!src) return false;
    FreeSource(pState);
    pState->pSource = src;
    pState->SourceIsFile = true;
    pState->Info.src = src;
    return true;
}

void* JPEGInputImpl_jpeglib::GetSourceManager()
{
    if (!pState || !pState->pSource) return nullptr;
    pState->pSource->next_input_byte = nullptr;
    pState->pSource->bytes_in_buffer = 0;
    return pState->pSource;
}

bool JPEGInputImpl_jpeglib::Start(bool decompress)
{
    if (HasError() || !pState || !pState->Created) return false;
    if (!GuardedStart(pState, decompress, OutputRGBA)) {
        jpeg_destroy_decompress(&pState->Info);
        pState->Created = false;
        Flags = uint8_t((Flags & ~Flag_Started) | Flag_Error);
        return false;
    }
    if (decompress) Flags |= Flag_Started;
    return true;
}

bool JPEGInputImpl_jpeglib::StartImage() { return Start(true); }

bool JPEGInputImpl_jpeglib::StartRawImage() { return Start(false); }

bool JPEGInputImpl_jpeglib::FinishImage()
{
    if (HasError()) return false;
    if (!(Flags & Flag_Started)) return true;
    Flags &= uint8_t(~Flag_Started);
    if (!GuardedFinish(pState)) {
        jpeg_destroy_decompress(&pState->Info);
        pState->Created = false;
        Flags |= Flag_Error;
        return false;
    }
    return true;
}

bool JPEGInputImpl_jpeglib::AbortImage()
{
    if (HasError()) return false;
    if (Flags & Flag_Started) {
        Flags &= uint8_t(~Flag_Started);
        if (!GuardedAbort(pState)) {
            jpeg_destroy_decompress(&pState->Info);
            pState->Created = false;
            Flags |= Flag_Error;
            return false;
        }
    }
    return true;
}

ImageSize JPEGInputImpl_jpeglib::GetSize() const
{
    if (!pState || HasError()) return {};
    if (Flags & Flag_Started) return {pState->Info.output_width, pState->Info.output_height};
    // Before decompression starts the output is the image at full scale.
    return {pState->Info.image_width, pState->Info.image_height};
}

bool JPEGInputImpl_jpeglib::ReadScanline(uint8_t* row)
{
    if (HasError() || !(Flags & Flag_Started)) return false;
    if (!GuardedReadScanline(pState, row)) {
        if (pState->Error.Message[0]) {
            jpeg_destroy_decompress(&pState->Info);
            pState->Created = false;
            Flags = uint8_t((Flags & ~Flag_Started) | Flag_Error);
        }
        return false;
    }
    return true;
}

bool JPEGInputImpl_jpeglib::ReadCoefficients(void** out)
{
    if (HasError() || !pState || !pState->Created) return false;
    if (!GuardedCoefficients(pState, out)) {
        jpeg_destroy_decompress(&pState->Info);
        pState->Created = false;
        Flags |= Flag_Error;
        return false;
    }
    return true;
}

void* JPEGInputImpl_jpeglib::GetDecompressObject() { return pState && pState->Created ? &pState->Info : nullptr; }

} // namespace Vantorium::Render::JPEG
