/*
 * Builds a made-up metadata reply in ExifTool's JSON form, of about a wanted size, out of fixed
 * tables and a seeded random source. The writers append JSON text to a string they are handed and
 * draw their choices from a generator passed by reference, so the order of the draws is part of
 * the result: one draw added or left out changes what follows it. Tags are dealt out at random but
 * gathered in one text block per namespace, and the blocks are joined at the end, so that a
 * namespace's tags stand together. A second generator serves the detailed form alone, which keeps
 * its tags and values equal to the plain form's.
 */
#include "reply_generator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace kestrova::bench {
namespace {

// splitmix64: tiny, and its output is fixed by its definition, unlike the distributions of
// <random>, whose results differ between standard libraries.
class Random {
public:
    // Any seed will do, zero included, since the state is stepped before it is mixed.
    explicit Random(std::uint64_t seed)
        : state_(seed)
    {
    }

    // The state moves on by an odd constant and wraps at 64 bits, so it passes through all 2^64
    // values before it repeats. The mixing works on a copy and leaves the sequence of states
    // alone.
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        // Shifts with exclusive-or and products with odd numbers can both be undone, so two
        // different states cannot give the same number.
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A number in [low, high].
    std::size_t between(std::size_t low, std::size_t high) { return low + next() % (high - low + 1); }

    // True with the given chance, in per mille.
    bool per_mille(unsigned chance) { return next() % 1000 < chance; }

    // A draw is turned into an index by its remainder, so both the length and the order of a table
    // shape the reply: adding or moving an entry gives other text for the same seed.
    template <typename T, std::size_t N> const T &pick(const std::array<T, N> &items) { return items[next() % N]; }

private:
    // A copied generator would repeat the draws of the one it was copied from; the writers
    // therefore take it by reference.
    std::uint64_t state_;
};

// The views point at string literals, which live as long as the program. A weight counts only
// after the first tag, since a namespace in use gets one tag whatever its weight.
struct NamespaceKind {
    std::string_view name;
    // Second-level groups; none means keys of the form "Group:Tag".
    std::vector<std::string_view> subgroups;
    // Must not be empty: subtag_name divides by its size. When the tags run out they are used
    // again with a number added.
    std::vector<std::string_view> tags;
    // Share of the tags this namespace gets, relative to the others.
    unsigned weight;
};

// Roughly in the order ExifTool writes them, "File" first. A reply uses the first N. The 50
// names cover all three ranks of the namespace order (file, location, other) and the dropped
// "ExifTool" namespace.
const std::vector<NamespaceKind> &namespace_kinds()
{
    // Built on the first call and constant from then on, so pointers to its elements stay good. A
    // reply takes entries from the front, so moving one changes which namespaces the smaller
    // counts hold. The table needs at least the 50 entries that default_namespace_count can ask
    // for, or generate_reply throws for large replies.
    static const std::vector<NamespaceKind> kinds = {
        { "File", { "System", "File" },
            { "FileName", "FileSize", "FileModifyDate", "FileAccessDate", "FileInodeChangeDate", "FilePermissions",
                "FileType", "MIMEType", "ImageWidth", "ImageHeight", "EncodingProcess", "BitsPerSample",
                "ColorComponents", "YCbCrSubSampling" },
            4 },
        { "EXIF", { "IFD0", "ExifIFD", "GPS", "IFD1", "InteropIFD" },
            { "Make", "Model", "Orientation", "XResolution", "YResolution", "ResolutionUnit", "Software", "ModifyDate",
                "Artist", "Copyright", "ExposureTime", "FNumber", "ExposureProgram", "ISO", "DateTimeOriginal",
                "CreateDate", "OffsetTime", "ShutterSpeedValue", "ApertureValue", "ExposureCompensation",
                "MeteringMode", "Flash", "FocalLength", "UserComment", "SubSecTime", "ColorSpace", "LensModel",
                "LensSerialNumber", "GPSLatitudeRef", "GPSLatitude", "GPSAltitude" },
            10 },
        { "XMP", { "XMP-x", "XMP-dc", "XMP-xmp", "XMP-photoshop", "XMP-xmpMM", "XMP-aux", "XMP-crs", "XMP-lr" },
            { "XMPToolkit", "Subject", "Title", "Description", "Creator", "Rights", "Rating", "Label", "CreatorTool",
                "MetadataDate", "DocumentID", "InstanceID", "OriginalDocumentID", "History", "DerivedFrom",
                "HierarchicalSubject", "WhiteBalance", "Temperature", "Tint", "Exposure2012", "Contrast2012",
                "Highlights2012", "ToneCurvePV2012", "LensProfileName" },
            9 },
        { "IPTC", {},
            { "CodedCharacterSet", "ApplicationRecordVersion", "Keywords", "City", "Province-State",
                "Country-PrimaryLocationName", "Headline", "Caption-Abstract", "By-line", "CopyrightNotice" },
            3 },
        { "MakerNotes", { "Canon", "CanonCustom", "Nikon", "Sony", "FujiFilm" },
            { "MacroMode", "SelfTimer", "Quality", "CanonFlashMode", "ContinuousDrive", "FocusMode", "RecordMode",
                "CanonImageSize", "EasyMode", "DigitalZoom", "Contrast", "Saturation", "Sharpness", "CameraISO",
                "MeteringMode", "FocusRange", "AFPoint", "CanonExposureMode", "LensType", "MaxFocalLength",
                "MinFocalLength", "FocalUnits", "MaxAperture", "MinAperture", "FlashActivity", "FlashBits",
                "ZoomSourceWidth", "ZoomTargetWidth", "ManualFlashOutput", "ColorTone", "SRAWQuality", "CustomFunction",
                "SerialNumber", "InternalSerialNumber", "FirmwareVersion", "ShutterCount" },
            10 },
        { "ExifTool", {}, { "Warning", "Error" }, 1 },
        { "ICC_Profile", { "ICC-header", "ICC_Profile", "ICC-view", "ICC-meas" },
            { "ProfileCMMType", "ProfileVersion", "ProfileClass", "ColorSpaceData", "ProfileConnectionSpace",
                "ProfileDateTime", "ProfileFileSignature", "PrimaryPlatform", "DeviceManufacturer", "RenderingIntent",
                "ProfileDescription", "MediaWhitePoint", "RedTRC", "ChromaticAdaptation" },
            3 },
        { "QuickTime", { "QuickTime", "Track1", "Track2", "UserData", "ItemList", "Keys" },
            { "MajorBrand", "MinorVersion", "CompatibleBrands", "MovieHeaderVersion", "CreateDate", "ModifyDate",
                "TimeScale", "Duration", "PreferredRate", "PreferredVolume", "TrackID", "TrackDuration", "ImageWidth",
                "ImageHeight", "CompressorID", "VideoFrameRate", "AudioFormat", "AudioChannels", "AudioSampleRate",
                "HandlerType", "Encoder", "ContentCreateDate", "LocationAccuracyHorizontal" },
            6 },
        { "Composite", {},
            { "Aperture", "ImageSize", "Megapixels", "ShutterSpeed", "LightValue", "ScaleFactor35efl",
                "CircleOfConfusion", "FOV", "FocalLength35efl", "HyperfocalDistance", "GPSPosition", "GPSLatitude",
                "GPSLongitude", "SubSecDateTimeOriginal", "LensID" },
            3 },
        { "GPS", {},
            { "GPSVersionID", "GPSLatitudeRef", "GPSLatitude", "GPSLongitudeRef", "GPSLongitude", "GPSAltitudeRef",
                "GPSAltitude", "GPSTimeStamp", "GPSSpeed", "GPSImgDirection", "GPSDateStamp", "GPSMapDatum" },
            2 },
        { "Photoshop", {},
            { "XResolution", "DisplayedUnitsX", "YResolution", "DisplayedUnitsY", "CopyrightFlag", "IPTCDigest",
                "PrintStyle", "PrintScale", "PixelAspectRatio" },
            2 },
        { "JFIF", {}, { "JFIFVersion", "ResolutionUnit", "XResolution", "YResolution" }, 1 },
        { "APP14", {}, { "DCTEncodeVersion", "APP14Flags0", "APP14Flags1", "ColorTransform" }, 1 },
        { "PNG", {},
            { "ImageWidth", "ImageHeight", "BitDepth", "ColorType", "Compression", "Filter", "Interlace",
                "SRGBRendering", "Gamma", "PixelsPerUnitX" },
            1 },
        { "RIFF", {}, { "Encoding", "NumChannels", "SampleRate", "AvgBytesPerSec", "BitsPerSample" }, 1 },
        { "MPF", { "MPF0", "MPImage1", "MPImage2" },
            { "MPFVersion", "NumberOfImages", "MPImageFlags", "MPImageFormat", "MPImageType", "MPImageLength",
                "MPImageStart", "DependentImage1EntryNumber" },
            1 },
        { "FlashPix", {},
            { "CodePage", "ExtensionName", "ExtensionClassID", "ExtensionPersistence", "ExtensionCreateDate",
                "Screen Nail" },
            1 },
        { "PrintIM", {}, { "PrintIMVersion" }, 1 },
        { "LocationInfo", {}, { "LocationName", "LocationLatitude", "LocationLongitude", "LocationBody" }, 1 },
        { "FileSystem", {}, { "VolumeLabel", "VolumeSerial", "Created", "Accessed" }, 1 },
        { "Ducky", {}, { "Quality", "Comment", "Copyright" }, 1 },
        { "JUMBF", {}, { "JUMDType", "JUMDLabel", "ActionsAction", "ActionsSoftwareAgent", "Signature" }, 1 },
        { "DNG", {},
            { "DNGVersion", "DNGBackwardVersion", "UniqueCameraModel", "ColorMatrix1", "CalibrationIlluminant1",
                "BaselineExposure", "DefaultCropOrigin" },
            1 },
        { "H264", {}, { "ImageWidth", "ImageHeight", "Gain", "ExposureTime", "WhiteBalance", "ApertureSetting" }, 1 },
        { "M2TS", {}, { "VideoStreamType", "AudioStreamType", "AudioBitrate", "SurroundMode", "AudioChannels" }, 1 },
        { "Matroska", {},
            { "EBMLVersion", "DocType", "TimecodeScale", "MuxingApp", "WritingApp", "Duration", "TrackNumber",
                "CodecID", "VideoScanType", "ImageWidth", "TagName", "TagString" },
            2 },
        { "MXF", {},
            { "MXFVersion", "FooterPosition", "OperationalPattern", "EssenceContainers", "ApplicationSupplierName",
                "ApplicationName" },
            1 },
        { "FLAC", {},
            { "BlockSizeMin", "BlockSizeMax", "FrameSizeMin", "SampleRate", "Channels", "TotalSamples",
                "MD5Signature" },
            1 },
        { "ID3", { "ID3v2_3", "ID3v1" },
            { "Title", "Artist", "Album", "Year", "Track", "Genre", "Comment", "Lyrics", "Picture", "PictureMIMEType" },
            2 },
        { "Vorbis", {}, { "VorbisVersion", "AudioChannels", "SampleRate", "NominalBitrate", "Vendor", "Title" }, 1 },
        { "APE", {}, { "APEVersion", "CompressionLevel", "BitsPerSample", "Channels", "SampleRate" }, 1 },
        { "ASF", {},
            { "FileID", "FileLength", "CreationDate", "DataPackets", "Duration", "SendDuration", "Preroll", "Flags",
                "MinPacketSize", "MaxBitrate" },
            1 },
        { "Real", {}, { "MaxBitrate", "AvgBitrate", "MaxPacketSize", "Title", "Author", "Copyright" }, 1 },
        { "Track3", {},
            { "TrackHeaderVersion", "TrackCreateDate", "TrackLayer", "TrackVolume", "MatrixStructure", "MetaFormat" },
            1 },
        { "Track4", {}, { "TrackHeaderVersion", "TrackCreateDate", "TrackModifyDate", "MediaTimeScale" }, 1 },
        { "Sony", {},
            { "Rating", "Contrast", "Saturation", "Sharpness", "Brightness", "LongExposureNoiseReduction",
                "HighISONoiseReduction", "HDR", "MultiFrameNR", "PictureEffect", "SoftSkinEffect" },
            2 },
        { "Nikon", {},
            { "MakerNoteVersion", "Quality", "WhiteBalance", "FocusMode", "FlashSetting", "WB_RBLevels", "ProgramShift",
                "ExposureDifference", "ISOSelection", "ActiveD-Lighting" },
            2 },
        { "FujiFilm", {},
            { "Version", "InternalSerialNumber", "Quality", "Sharpness", "WhiteBalance", "Saturation", "FilmMode",
                "DynamicRange", "GrainEffectRoughness", "ColorChromeEffect" },
            1 },
        { "Olympus", {},
            { "SpecialMode", "CameraID", "EquipmentVersion", "CameraType2", "FocalPlaneDiagonal", "ArtFilter",
                "ImageStabilization" },
            1 },
        { "Panasonic", {},
            { "ImageQuality", "FirmwareVersion", "WhiteBalance", "FocusMode", "AFAreaMode", "ImageStabilization",
                "MacroMode", "ShootingMode", "Audio" },
            1 },
        { "Pentax", {},
            { "PentaxVersion", "PentaxModelType", "PreviewImageSize", "PentaxModelID", "Date", "Time", "Quality",
                "PentaxImageSize" },
            1 },
        { "Samsung", {},
            { "MakerNoteVersion", "DeviceType", "SamsungModelID", "OrientationInfo", "SmartAlbumColor", "ColorSpace",
                "FaceDetect" },
            1 },
        { "Apple", {},
            { "RunTimeFlags", "RunTimeValue", "RunTimeScale", "RunTimeEpoch", "AccelerationVector", "ContentIdentifier",
                "ImageCaptureType", "LivePhotoVideoIndex", "HDRHeadroom" },
            1 },
        { "DJI", {},
            { "Make", "SpeedX", "SpeedY", "SpeedZ", "Pitch", "Yaw", "Roll", "CameraPitch", "CameraYaw", "CameraRoll" },
            1 },
        { "GoPro", {},
            { "DeviceName", "Model", "FirmwareVersion", "SerialNumber", "ExposureTimes", "ISOSpeeds", "Accelerometer",
                "Gyroscope", "GPSHPositioningError" },
            1 },
        { "XMP-exif", {}, { "GPSLatitude", "GPSLongitude", "GPSAltitude", "GPSTimeStamp", "ExifVersion" }, 1 },
        { "UserData-Location", {}, { "LocationRole", "LocationBody", "LocationNote" }, 1 },
        { "Kodak", {}, { "KodakModel", "Quality", "BurstMode", "SequenceNumber", "ExposureTime", "FNumber" }, 1 },
        { "Leaf", {}, { "PreviewImage", "CameraProfileVersion", "JPEG_Quality", "CaptProfBackType" }, 1 },
        { "Trailer", {}, { "MPImage2", "ThumbnailImage", "Google" }, 1 },
    };
    return kinds;
}

// The size is written out here and in the tables below. Too many entries do not compile, but too
// few leave empty views at the end, which pick would hand out as words, so change the number along
// with the list.
constexpr std::array<std::string_view, 48> ascii_words = {
    "Canon",
    "EOS",
    "R5",
    "Auto",
    "Manual",
    "Daylight",
    "Center-weighted",
    "average",
    "sRGB",
    "Normal",
    "Horizontal",
    "(normal)",
    "inches",
    "Adobe",
    "Photoshop",
    "Lightroom",
    "Classic",
    "13.1",
    "(Windows)",
    "Off",
    "On",
    "Single-frame",
    "AI",
    "Servo",
    "AF",
    "Evaluative",
    "Fired",
    "Return",
    "detected",
    "Large",
    "Fine",
    "Unknown",
    "mm",
    "f/2.8",
    "Landscape",
    "Portrait",
    "Baseline",
    "DCT,",
    "Huffman",
    "coding",
    "YCbCr4:2:0",
    "(2",
    "2)",
    "Uncompressed",
    "Little-endian",
    "Intel",
    "II",
    "version",
};

// These take two to four bytes per character outside ASCII, and the camera needs a surrogate pair
// in UTF-16, so lengths in bytes, code points and UTF-16 units differ. The literals have to reach
// the program as UTF-8, because words counts code points by UTF-8's byte patterns.
constexpr std::array<std::string_view, 24> other_words = {
    "Zürich",
    "São",
    "Paulo",
    "Kraków",
    "東京都",
    "渋谷区",
    "Ελλάδα",
    "Москва",
    "İstanbul",
    "Ærøskøbing",
    "📷",
    "naïve",
    "Ñandú",
    "Ⅻ",
    "Straße",
    "café",
    "Þórshöfn",
    "Łódź",
    "서울",
    "القاهرة",
    "€",
    "½",
    "°C",
    "✓",
};

// Characters that a nested display escapes or that JSON must escape: quotes, a backslash,
// control characters, a no-break space, a zero-width space and a line separator.
constexpr std::array<std::string_view, 11> awkward = {
    "'",
    "\"",
    "\\",
    "\n",
    "\t",
    "\r",
    "\x01",
    "\x7f",
    "\xC2\xA0",
    "\xE2\x80\x8B",
    "\xE2\x80\xA8",
};

// Written as JSON strings, so "2" and "0" are quoted here too and stay distinct from the numbers
// of append_integer.
constexpr std::array<std::string_view, 16> rationals = {
    "1/60",
    "1/125",
    "1/250",
    "1/4000",
    "1/8000",
    "1/30",
    "1/15",
    "0.5",
    "2",
    "30",
    "1/3",
    "+1/3",
    "-2/3",
    "0",
    "1/200",
    "1/1600",
};

// Copied into the reply unquoted and unchanged, so each entry must be a valid JSON number. Kept as
// text, they hold spellings that formatting a double might alter, such as "1E+16", "-0.0" and
// "1e-07".
constexpr std::array<std::string_view, 12> exact_doubles = {
    "16.0",
    "2.8",
    "72.0",
    "0.0001",
    "1e-07",
    "1.5e+20",
    "-0.5",
    "3.141592653589793",
    "0.1",
    "1E+16",
    "-0.0",
    "299792.458",
};

// Escapes what JSON demands: the quote, the backslash and the characters below 0x20. Other bytes
// are copied as they are, so UTF-8 sequences stay whole, and 0x7f and the zero-width space reach
// the reader raw.
void append_escaped(std::string &out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // Where char is signed, the bytes of a UTF-8 sequence are negative; without the cast
            // they would count as below 0x20 and be torn into escapes.
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += hex[(c >> 4) & 15];
                out += hex[c & 15];
            } else {
                out += c;
            }
        }
    }
}

// Serves for keys as well as values, so both follow the same escaping.
void append_string(std::string &out, std::string_view text)
{
    out += '"';
    append_escaped(out, text);
    out += '"';
}

// The largest 64-bit value has 20 digits, so the buffer is big enough for any input. to_chars
// writes no terminating zero, hence the end is taken from its result.
void append_number(std::string &out, std::uint64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Words, mostly ASCII, until the text holds at least `code_points` code points.
std::string words(Random &random, std::size_t code_points, unsigned other_per_mille, unsigned awkward_per_mille)
{
    std::string text;
    std::size_t count = 0;
    while (count < code_points) {
        // The blank counts as a code point too. It is added only when another word is sure to
        // follow, so the text does not end in a separator.
        if (count != 0) {
            text += ' ';
            ++count;
        }
        std::string_view word = random.per_mille(other_per_mille) ? random.pick(other_words) : random.pick(ascii_words);
        // The awkward piece replaces a word already drawn, so it costs a further draw and stands
        // between blanks like a word.
        if (random.per_mille(awkward_per_mille))
            word = random.pick(awkward);
        text += word;
        // A UTF-8 continuation byte has the top bits 10, so only the first byte of each character
        // is counted: "東京都" has nine bytes and adds 3. The length is checked between whole words,
        // so a text may run over: for 5 code points, "Off" gives 3, the blank 4, and "Fine" brings
        // it to 8.
        for (const char c : word)
            count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return text;
}

// Twenty equal rolls: one each for a binary placeholder, a date, a length in mm and an identifier,
// two for text in which about half the words are not plain ASCII, and the remaining fourteen for
// mostly ASCII words.
std::string short_text(Random &random)
{
    switch (random.between(0, 19)) {
    case 0:
        return "(Binary data " + std::to_string(random.between(100, 9'999'999)) + " bytes, use -b option to extract)";
    case 1:
        // The fixed leading digits keep each field in range whichever digit is drawn: months 01 to
        // 09, days 10 to 19, hours 10 to 19, minutes 30 to 39, seconds 00 to 09.
        return "2024:0" + std::to_string(random.between(1, 9)) + ":1" + std::to_string(random.between(0, 9)) + " 1"
            + std::to_string(random.between(0, 9)) + ":3" + std::to_string(random.between(0, 9)) + ":0"
            + std::to_string(random.between(0, 9)) + "+02:00";
    case 2:
        return std::to_string(random.between(1, 999)) + "." + std::to_string(random.between(0, 9)) + " mm";
    case 3:
        return "xmp.iid:" + std::to_string(random.next());
    case 4:
    case 5:
        return words(random, random.between(3, 30), 500, 20);
    default:
        return words(random, random.between(2, 40), 20, 5);
    }
}

// At least 201 code points long. The share of non-ASCII words is chosen once per text, so about
// three texts in ten are heavily mixed (40 percent of the words) and the rest nearly pure ASCII (1
// percent).
std::string long_text(Random &random)
{
    const unsigned other = random.per_mille(300) ? 400 : 10;
    return words(random, random.between(201, 2200), other, 3);
}

// Each number written here has a decimal point or an exponent, which tells it from those of
// append_integer.
void append_double(std::string &out, Random &random)
{
    if (random.per_mille(300)) {
        out += random.pick(exact_doubles);
        return;
    }
    // A few decimals, as ExifTool prints measurements: "4.6", "-12.375", "0.0153".
    const std::size_t scale = random.between(0, 4);
    // Starts at 1, so a zero can come only from the table of exact spellings.
    std::uint64_t mantissa = random.between(1, 999'999);
    std::string digits = std::to_string(mantissa);
    if (random.per_mille(200))
        out += '-';
    // JSON wants a digit after the point, so a number without decimals gets ".0": 46 becomes
    // "46.0".
    if (scale == 0) {
        out += digits;
        out += ".0";
        return;
    }
    // Pads with zeros until one digit is left before the point. With 153 and scale 4, two zeros
    // give "00153" and the point goes in at 5 - 4 = 1: "0.0153". Without the padding, the position
    // below would wrap under zero for short numbers, or the text would begin with the point, which
    // JSON forbids. With 12375 and scale 3 nothing is added and the result is "12.375".
    if (digits.size() <= scale)
        digits.insert(0, scale - digits.size() + 1, '0');
    digits.insert(digits.size() - scale, 1, '.');
    out += digits;
}

// About one in a hundred is too long for 64 bits: 25 fixed digits with one to four more behind
// them. A reader that takes integers into a 64-bit type meets its limit there.
void append_integer(std::string &out, Random &random)
{
    if (random.per_mille(10)) {
        // Beyond 64 bits, as ExifTool writes some serial numbers and sizes.
        out += "1234567890123456789012345";
        append_number(out, random.between(0, 9'999));
        return;
    }
    if (random.per_mille(150))
        out += '-';
    // Seven in ten are at most 1000. The others lose 8 to 40 of their 64 bits, which leaves 56 at
    // most, so they fit a signed 64-bit integer with or without the minus sign.
    append_number(out, random.per_mille(700) ? random.between(0, 1000) : random.next() >> random.between(8, 40));
}

// Lists have 2 to 12 items and no nested lists or objects; about one item in twenty is an integer,
// the rest short strings. An empty or one-item list does not occur.
void append_array(std::string &out, Random &random)
{
    out += '[';
    const std::size_t count = random.between(2, 12);
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            out += ',';
        if (random.per_mille(50))
            append_integer(out, random);
        else
            append_string(out, words(random, random.between(3, 24), 150, 60));
    }
    out += ']';
}

// The caller starts with depth 0, and an object goes into another only while depth is below 2, so
// objects nest three deep at most.
void append_object(std::string &out, Random &random, int depth)
{
    static constexpr std::array<std::string_view, 10> fields = {
        "Action",
        "When",
        "SoftwareAgent",
        "Changed",
        "InstanceID",
        "Parameters",
        "Name",
        "Value",
        "Unit",
        "Lat",
    };
    out += '{';
    const std::size_t count = random.between(2, 6);
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            out += ',';
        // The field's position is put behind its name, which keeps the keys of one object distinct
        // even when the same name is drawn twice: position 0 with offset 1 gives "When0", position
        // 1 with offset 0 gives "When1".
        append_string(out, std::string(fields[(i + random.between(0, 3)) % fields.size()]) + std::to_string(i));
        out += ':';
        switch (random.between(0, 6)) {
        case 0:
            append_integer(out, random);
            break;
        case 1:
            append_double(out, random);
            break;
        case 2:
            out += random.per_mille(500) ? "true" : "false";
            break;
        case 3:
            out += "null";
            break;
        // At the deepest level this roll falls through to an array, which ends the recursion.
        case 4:
            if (depth < 2) {
                append_object(out, random, depth + 1);
                break;
            }
            [[fallthrough]];
        case 5:
            append_array(out, random);
            break;
        default:
            append_string(out, short_text(random));
        }
    }
    out += '}';
}

// The limits are running totals in per mille, so a kind's share is its limit less the one before:
// short texts have 500 - 12 = 488, long ones 605 - 500 = 105, lists 985 - 890 = 95, objects the
// last 15. To change one share, shift the limits after it. Each branch writes at least one
// character, which raw_value_for relies on.
void append_value(std::string &out, Random &random)
{
    const std::size_t roll = random.between(0, 999);
    if (roll < 6) {
        out += "null";
    } else if (roll < 12) {
        out += "\"\"";
    } else if (roll < 500) {
        append_string(out, short_text(random));
    } else if (roll < 605) {
        append_string(out, long_text(random));
    } else if (roll < 722) {
        append_integer(out, random);
    } else if (roll < 800) {
        append_double(out, random);
    } else if (roll < 850) {
        append_string(out, random.pick(rationals));
    } else if (roll < 890) {
        out += random.per_mille(500) ? "true" : "false";
    } else if (roll < 985) {
        append_array(out, random);
    } else {
        append_object(out, random, 0);
    }
}

// ExifTool's description of a tag: its name with a blank before each capital that follows a
// lower-case letter ("FileSize" gives "File Size").
std::string description_of(std::string_view name)
{
    std::string description;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A run of capitals stays together, as no lower-case letter stands before its later
        // letters: "GPSLatitudeRef" gives "GPSLatitude Ref". The test of i comes first, so that
        // the character before the first one is not read.
        if (i != 0 && name[i] >= 'A' && name[i] <= 'Z' && name[i - 1] >= 'a' && name[i - 1] <= 'z')
            description += ' ';
        description += name[i];
    }
    return description;
}

// A raw value for `value` (a value's JSON text) where ExifTool would give one: numbers behind
// short texts and rationals, now and then behind numbers, lists of numbers behind lists; drawn
// from `random`, which the values' own do not use, so that the values stay those of the plain form.
std::optional<std::string> raw_value_for(std::string_view value, Random &random)
{
    // The first character of a JSON value tells its type, so no parsing is needed; the value must
    // not be empty.
    std::string raw;
    switch (value.front()) {
    case '"':
        // The size includes the two quotes, so up to 12 characters of text, escapes counted as
        // written, have a 45 percent chance of a raw value and longer ones 12 percent.
        if (!random.per_mille(value.size() <= 14 ? 450 : 120))
            return std::nullopt;
        // The digits are put behind "0.0" as text: 153 gives 0.0153.
        if (random.per_mille(300)) {
            raw = "0.0";
            append_number(raw, random.between(1, 999'999));
        } else {
            append_number(raw, random.between(0, 65'535));
        }
        return raw;
    case '[': {
        if (!random.per_mille(200))
            return std::nullopt;
        raw = "[";
        // The length is drawn afresh, so the raw list may be longer or shorter than the list it
        // belongs to.
        for (std::size_t i = 0, count = random.between(2, 12); i < count; ++i) {
            raw += i == 0 ? "" : ",";
            append_number(raw, random.between(0, 255));
        }
        return raw + "]";
    }
    // Booleans, null and objects return before any draw is made.
    case 't':
    case 'f':
    case 'n':
    case '{':
        return std::nullopt;
    // What is left begins with a digit or a minus sign: a number.
    default:
        if (!random.per_mille(80))
            return std::nullopt;
        append_number(raw, random.between(0, 1'000'000));
        return raw;
    }
}

// A tag's object as ExifTool's "-l -H -j" writes it, indented below its key's line.
std::string detailed_tag(std::string_view name, std::string_view value, Random &random)
{
    // The value goes in as finished JSON text, without further escaping, while the name is escaped
    // here. The "num" member is left out altogether when there is no raw value.
    std::string object = "{\n    \"desc\": ";
    append_string(object, description_of(name));
    object += ",\n    \"id\": ";
    // A numeric id is a string of four hex digits, 271 giving "0x010f"; with its quotes and the
    // terminating zero it takes 9 of the 16 characters. Otherwise the tag's name is its id.
    if (random.per_mille(450)) {
        char id[16];
        std::snprintf(id, sizeof id, "\"0x%04zx\"", random.between(0, 0xffff));
        object += id;
    } else {
        append_string(object, name);
    }
    if (const std::optional<std::string> raw = raw_value_for(value, random)) {
        object += ",\n    \"num\": ";
        object += *raw;
    }
    object += ",\n    \"val\": ";
    object += value;
    object += "\n  }";
    return object;
}

// One namespace of the reply while its tags are collected.
struct PlannedNamespace {
    // Points into the table of namespace_kinds, which outlives it; not owned.
    const NamespaceKind *kind;
    // The finished lines of its tags, without a comma after the last. Empty means no tag yet, and
    // the choice of separator depends on that.
    std::string block;
    // Counts distinct tags, and so is also the index of the next new one; a repeated key does not
    // raise it.
    std::size_t tags = 0;
};

// The index alone decides the name, so an earlier index gives the earlier key again. Subgroups and
// tags go round separately: "File" has 2 subgroups and 14 tags, so index 0 is "System:FileName",
// index 1 "File:FileSize", and index 14, in the second round, "System:FileName1".
std::string subtag_name(const NamespaceKind &kind, std::size_t index)
{
    std::string name;
    if (!kind.subgroups.empty()) {
        name += kind.subgroups[index % kind.subgroups.size()];
        name += ':';
    }
    const std::size_t round = index / kind.tags.size();
    name += kind.tags[index % kind.tags.size()];
    if (round != 0)
        name += std::to_string(round);
    return name;
}

} // namespace

std::size_t max_namespace_count() { return namespace_kinds().size(); }

// The limits belong to the upper step: 99,999 bytes give 8 namespaces, 100,000 give 25 and
// 5,000,000 give 50.
std::size_t default_namespace_count(std::size_t target_bytes)
{
    if (target_bytes < 100'000)
        return 8;
    if (target_bytes < 5'000'000)
        return 25;
    return 50;
}

// Zero namespaces in the shape means the default for its size. The size is a goal for the plain
// form: tags are added until it is reached, so the last value may carry the reply past it, and a
// very small goal still gets one tag for each namespace.
std::string generate_reply(const ReplyShape &shape)
{
    const std::vector<NamespaceKind> &kinds = namespace_kinds();
    const std::size_t namespace_count
        = shape.namespaces != 0 ? shape.namespaces : default_namespace_count(shape.target_bytes);
    // Has to come before the loop below, which indexes the table up to this count.
    if (namespace_count > kinds.size())
        throw std::invalid_argument("at most " + std::to_string(kinds.size()) + " namespaces");

    Random random(shape.seed);
    // Drawn from only for the detailed form, so that its values are the plain form's.
    Random details(shape.seed ^ 0x2d6c202d48ULL);
    std::vector<PlannedNamespace> planned;
    unsigned total_weight = 0;
    for (std::size_t i = 0; i < namespace_count; ++i) {
        planned.push_back({ &kinds[i], {}, 0 });
        total_weight += kinds[i].weight;
    }

    std::string head = "[{\n  \"SourceFile\": \"DSC_0042.JPG\",\n";
    std::size_t plain_head = head.size();
    const std::pair<std::string_view, std::string_view> bare_keys[] = { { "ExifToolVersion", "12.57" },
        { "Directory", "\".\"" }, { "FileTypeExtension", "\"jpg\"" }, { "ExifByteOrder", "\"II\"" } };
    // These keys have no namespace. Their values are JSON text already, quotes included where they
    // are strings.
    for (const auto &[key, value] : bare_keys) {
        const std::size_t start = head.size();
        head += "  \"";
        head += key;
        head += "\": ";
        // Taken before the value is appended, so that the detailed form does not change the count;
        // the 2 is for the comma and line break. For "Directory" that is 15 bytes of key, 3 of
        // value and 2 more: 20.
        plain_head += head.size() - start + value.size() + 2;
        head += shape.detailed ? detailed_tag(key, value, details) : std::string(value);
        // The comma can stand after the last of these keys too, because at least one namespace
        // with a tag follows.
        head += ",\n";
    }
    const std::string tail = "\n}]\n";
    // The plain form's size, whatever the form, so that both forms hold the same tags.
    std::size_t size = plain_head + tail.size();

    // Adds one tag to a namespace's block and its plain length to the running size.
    const auto add_tag = [&](PlannedNamespace &ns) {
        std::string line = ns.block.empty() ? "  \"" : ",\n  \"";
        line += ns.kind->name;
        line += ':';
        // Now and then a key given twice: the second value replaces the first in place.
        const bool repeat = ns.tags > 4 && random.per_mille(1);
        // An index already used gives a key already written, hence the duplicate. The first five
        // tags of a namespace make no draw for this, as the count is tested first.
        const std::size_t index = repeat ? random.between(0, ns.tags - 1) : ns.tags;
        line += subtag_name(*ns.kind, index);
        line += "\": ";
        std::string value;
        append_value(value, random);
        if (!repeat)
            ++ns.tags;
        // Must run before the block grows, since an empty block is how a first tag is known; its 2
        // bytes stand for the separator put between blocks at the end. The value counts in its
        // plain form, even when the detailed one is written.
        size += line.size() + value.size() + (ns.block.empty() ? 2 : 0);
        ns.block += line;
        // The description and id are made from the tag's bare name, without subgroup or round
        // number: "System:FileName1" is described as "File Name".
        ns.block += shape.detailed ? detailed_tag(ns.kind->tags[index % ns.kind->tags.size()], value, details) : value;
    };

    // Gives each namespace a first tag, whatever the wanted size. An empty block would leave two
    // commas in a row when the blocks are joined.
    for (PlannedNamespace &ns : planned)
        add_tag(ns);
    while (size < shape.target_bytes) {
        // Picks a namespace in proportion to its weight by taking weights off the roll until it
        // falls inside one. With "File" at 4 and "EXIF" at 10, rolls 0 to 3 choose the first and 4
        // to 13 the second. The roll is below the sum of the weights, so the search ends inside
        // the list.
        std::size_t roll = random.between(0, total_weight - 1);
        std::size_t chosen = 0;
        while (roll >= planned[chosen].kind->weight) {
            roll -= planned[chosen].kind->weight;
            ++chosen;
        }
        add_tag(planned[chosen]);
    }

    std::string reply;
    // Three times the plain size is only a guess at the detailed form's length; the string grows
    // if it falls short.
    reply.reserve(shape.detailed ? size * 3 : size);
    reply += head;
    bool first = true;
    for (const PlannedNamespace &ns : planned) {
        if (!first)
            reply += ",\n";
        reply += ns.block;
        first = false;
    }
    reply += tail;
    return reply;
}

// Reads a whole number with an optional suffix in either case: "20M" has factor 1,000,000 and
// leaves "20", giving 20,000,000. Gives no value for text it cannot read to the end.
std::optional<std::size_t> parse_size(std::string_view text)
{
    std::size_t factor = 1;
    if (!text.empty()) {
        switch (text.back()) {
        case 'K':
        case 'k':
            factor = 1'000;
            break;
        case 'M':
        case 'm':
            factor = 1'000'000;
            break;
        case 'G':
        case 'g':
            factor = 1'000'000'000;
            break;
        default:
            break;
        }
        if (factor != 1)
            text.remove_suffix(1);
    }
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A suffix alone leaves empty text and fails, as does a number too large for the type. The
    // check of the end refuses leftovers: "10KB" has no known suffix and stops at the K, "1.5M"
    // stops at the point.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value * factor;
}

} // namespace kestrova::bench
