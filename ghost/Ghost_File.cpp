/*
 * Turns a file name into a ghost kind, then opens the file either whole into an image or as a
 * source read in blocks. Both openers empty their output first and test the name before they touch
 * the disk, so a refused name leaves no earlier ghost behind.
 */
#include "Ghost_File.h"

namespace trailscope {

std::optional<TGhost_Kind> Ghost_Kind_Of(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    // A separator after the last dot puts that dot in a folder's name: "runs.seq/lap" has no
    // extension and gives nothing.
    if (dot == std::string_view::npos || file_name.find_first_of("/\\:", dot) != std::string_view::npos)
        return std::nullopt;
    std::string extension(file_name.substr(dot));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (extension == ".seq")
        return TGhost_Kind::Seq;
    if (extension == ".ght")
        return TGhost_Kind::Ght;
    return std::nullopt;
}

TLoad_Result Open_Ghost_File(const std::string& file_name, TFlexible_Byte_Array& image, TGhost_Kind& kind) {
    image.clear();
    const std::optional<TGhost_Kind> named = Ghost_Kind_Of(file_name);
    if (!named)
        return Load_Bad_Extension;
    kind = *named;
    return Load_File_To_Array(file_name, image);
}

TLoad_Result Open_Ghost_Stream(const std::string& file_name, std::unique_ptr<TGhost_Source>& ghost) {
    ghost.reset();
    const std::optional<TGhost_Kind> kind = Ghost_Kind_Of(file_name);
    if (!kind)
        return Load_Bad_Extension;
    std::unique_ptr<TPositional_File> file = Open_Positional_File(file_name);
    if (!file)
        return Load_No_Such_File;
    // The source's constructor already reads the header and may throw; ghost then stays empty from
    // the reset above.
    ghost = std::make_unique<TStream_Source>(std::move(file), *kind, file_name);
    return Load_Ok;
}

} // namespace trailscope
