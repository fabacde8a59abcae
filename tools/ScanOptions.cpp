/*
 * Turns the argument list into one options structure, or throws when help is asked for or the
 * arguments make no sense. A single pass over the arguments stores each option and checks its
 * value alone. Rules between options are tested only after the pass, so their order on the command
 * line does not matter. Optional fields keep "not given" apart from "given with the default
 * value", and the later rules depend on that difference.
 */
#include "tools/ScanOptions.h"

#include "image/PicSize.h"
#include "platform/Integer.h"

namespace quarn::scantool {

// Printed to standard output for --help and after the message of a usage error. The defaults it
// names are set in CToolOptions and in value_or calls, so a change there needs one here too.
const char* const kUsage =
    "usage: quarn-scan [options] PATH...\n"
    "Scans files (and the files of folders) for PlayStation TIM images.\n"
    "  -r                    also read the sub folders of a folder\n"
    "  --skip-str            leave out .str files when reading a folder\n"
    "  --skip-mov            leave out .mov files when reading a folder\n"
    "  --buffer-mb N         read buffer in MiB, 1 to 5 (default 1)\n"
    "  --pic-size 0|1|2      thumbnails of 64, 80 or 96 pixels (default 0)\n"
    "  --sectors auto|off    read disc images (raw CD images, CHD) through their data\n"
    "                        sectors (auto, the default) or as plain bytes (off; a\n"
    "                        CHD's decoded disc); off does not go with --collection\n"
    "  --no-clut             also find 4- and 8-bit images without a CLUT of their\n"
    "                        own (shown in a grey ramp)\n"
    "  --json                JSON Lines on standard output\n"
    "  --extract DIR         write every image found into DIR\n"
    "    --format tim|tim-raw|bmp|png  (default tim); tim-raw copies each image's\n"
    "                        own bytes, VRAM positions and every field as found\n"
    "    --palette all|N     palette to write, from 1 (default 1)\n"
    "    --transparent       PNG: transparent pixels get alpha 0\n"
    "    --names default|disc  name files after the file read (default) or, for a\n"
    "                        disc image, after the disc file that holds the image\n"
    "  --collection FILE     write a collection file of everything read\n"
    "    --description TEXT  its description (cut to 63 bytes)\n";

CToolOptions ParseOptions(const std::vector<std::string>& args)
{
    CToolOptions o;
    bool optionsDone = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone "-" and an empty argument count as paths, and so does everything after "--",
        // which lets a file named "-r" be given. The empty test must come before arg[0] is looked
        // at.
        if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-") {
            o.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsDone = true;
            continue;
        }
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            // Only the first '=' splits, so --description=a=b gives the text "a=b". Cutting arg
            // back to the bare name lets the comparisons below match and keeps the value out of
            // error messages. Single-dash options are not split.
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        // Gives the text after '=' if there was one, else takes the next argument and moves the
        // loop index past it. It must therefore be called once per option; a second call would
        // swallow another argument. The next argument is taken even when it starts with a dash.
        auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= args.size())
                throw CUsageError(arg + " needs a value");
            return args[++i];
        };
        auto flag = [&](bool& target) {
            if (inlineValue)
                throw CUsageError(arg + " takes no value");
            target = true;
        };
        if (arg == "-r")
            o.recurse = true;
        else if (arg == "--skip-str")
            flag(o.skipStr);
        else if (arg == "--skip-mov")
            flag(o.skipMov);
        else if (arg == "--no-clut")
            o.noClut = true;
        else if (arg == "--json")
            flag(o.json);
        else if (arg == "--transparent")
            flag(o.transparent);
        else if (arg == "--buffer-mb") {
            if (!ParseIntegerIn(value(), 1, 5, o.bufferMB))
                throw CUsageError("--buffer-mb takes a number from 1 to 5");
        } else if (arg == "--pic-size") {
            if (!ParseIntegerIn(value(), 0, kMaxPicSize, o.picSize))
                throw CUsageError("--pic-size takes 0, 1 or 2");
        } else if (arg == "--sectors") {
            const std::string v = value();
            if (v == "auto")
                o.sectors = SectorMode::automatic;
            else if (v == "off")
                o.sectors = SectorMode::off;
            else
                throw CUsageError("--sectors takes auto or off");
        } else if (arg == "--extract") {
            o.extractDir = value();
            // An empty value can arrive as --extract= or as a quoted empty argument.
            if (o.extractDir->empty())
                throw CUsageError("--extract needs a folder");
        } else if (arg == "--format") {
            const std::string v = value();
            if (v == "tim")
                o.format = Format::Tim;
            else if (v == "tim-raw")
                o.format = Format::TimRaw;
            else if (v == "bmp")
                o.format = Format::Bmp;
            else if (v == "png")
                o.format = Format::Png;
            else
                throw CUsageError("--format takes tim, tim-raw, bmp or png");
        } else if (arg == "--palette") {
            const std::string v = value();
            int row = 0;
            // 0 is free to mean all because typed numbers start at 1; a typed 0 is refused.
            if (v == "all")
                o.palette = 0;
            else if (ParseIntegerIn(v, 1, 256, row))
                o.palette = row;
            else
                throw CUsageError("--palette takes all or a number from 1 to 256");
        } else if (arg == "--names") {
            const std::string v = value();
            if (v != "default" && v != "disc")
                throw CUsageError("--names takes default or disc");
            // Set for "default" as well, so that --names without --extract is noticed below
            // whichever value it had.
            o.discNames = v == "disc";
        } else if (arg == "--collection") {
            o.collection = value();
            if (o.collection->empty())
                throw CUsageError("--collection needs a file name");
        } else if (arg == "--description") {
            o.description = value();
        } else if (arg == "-h" || arg == "--help") {
            // Ends the parse at once: later arguments are not looked at, but an error in an
            // earlier one has already been thrown.
            throw CHelpAsked{};
        } else {
            throw CUsageError("unknown option " + arg);
        }
    }
    if (o.paths.empty())
        throw CUsageError("no PATH given");
    // The optionals are tested for being given, not for their value: --palette all stores 0 and
    // still counts here, and so does --names default.
    if (!o.extractDir && (o.format || o.palette || o.transparent || o.discNames))
        throw CUsageError("--format, --palette, --transparent and --names go with --extract");
    // A format that was not given also differs from Png, so --transparent needs --format png
    // spelled out.
    if (o.transparent && o.format != Format::Png)
        throw CUsageError("--transparent goes with --format png");
    // With no --format the default TIM applies, so --extract DIR --palette 2 alone is refused, as
    // is --palette all.
    const Format format = o.format.value_or(Format::Tim);
    if ((format == Format::Tim || format == Format::TimRaw) && o.palette)
        throw CUsageError("a TIM file carries all its palettes; --palette goes with bmp or png");
    if (o.description && !o.collection)
        throw CUsageError("--description goes with --collection");
    // A collection records no layout: its images are read again through the
    // sectors the file is found to have, so the pane would show other bytes.
    if (o.collection && o.sectors == SectorMode::off)
        throw CUsageError("--sectors off cannot go with --collection (the collection is read again through the sectors)");
    return o;
}

// Both TIM formats share one extension, so the name alone does not tell which of them wrote a
// file.
const char* Extension(Format f)
{
    switch (f) {
    case Format::Tim:
    case Format::TimRaw: return ".tim";
    case Format::Bmp: return ".bmp";
    case Format::Png: return ".png";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

}  // namespace quarn::scantool
