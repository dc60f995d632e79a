// Every text the extractor shows, each written once.
#pragma once

namespace pkgx::text {

// Every line ends in CR LF, as the other texts here do.
inline constexpr char kUsage[] =
    "Usage: \r\n"
    "     [ -d rootdir ] -- root directory for files\r\n"
    "     [ -f archive ] -- name of archive file\r\n"
    "     [ -b nnnn ]    -- archive buffer size\r\n"
    "     [ -m DAYS ]    -- files > x days old\r\n"
    "     [ -n DAYS ]    -- files < x days old\r\n"
    "     [ -s SIZE ]    -- files > x bytes\r\n"
    "     [ -c nnnn ]    -- compression level 100K \r\n"
    "     [ -k KEY ]     -- [de]crypt with KEY\r\n"
    "     [ -6 LEN ]     -- emit 6 bit DidivIziv w/line LEN \r\n"
    "     [ -tv ]        -- table of contents / verbose listing\r\n"
    "     [ -x ]         -- xtract files from archive\r\n"
    "     { $response | files | directories } ... \r\n";

inline constexpr char kUnknownOption[] = "Unknown option ignored: ";
inline constexpr char kLineEnd[] = "\r\n";
// Stands between a message and the name it concerns; after kInsertNextDisk, whose own colon ends
// it, the tests see "package:: " before the archive name.
inline constexpr char kFirstTextSeparator[] = ": ";
// Ends each volume prompt; the tests expect exactly this text after the archive name before they
// answer with a key.
inline constexpr char kPressReturn[] = "  Press return to retry, or ESC to ignore\r\n";

// Response files (information).
inline constexpr char kUnableToOpen[] = "Unable to open";
inline constexpr char kNoSizeToFile[] = "No size to file";
inline constexpr char kUnableToRead[] = "Unable to read";

// Archive (fatal unless noted).
inline constexpr char kArchiveFileEmpty[] = "Archive file empty";
inline constexpr char kNeedFirstVolume[] = "Need First Volume";
// %d takes the volume just finished; the two trailing spaces part it from kInsertNextDisk, which
// the tests see follow on the same line.
inline constexpr char kEndVolume[] = "End volume %d  ";
inline constexpr char kInsertNextDisk[] = "Insert next disk of package:";
// The tests see each of these three followed by ": ", the archive name and kPressReturn.
inline constexpr char kUnableToFindVolume[] = "Unable to find: vol %d";  // prompt
inline constexpr char kBadDiskHeader[] = "Bad disk header: vol %d";      // prompt
inline constexpr char kInsertSequence[] = "Insert sequence: vol %d";     // prompt
// %d takes a line number of the text carrier.
inline constexpr char kLineMissing[] = "Line %d Missing from DidivIziv";
inline constexpr char kDidivError[] = "DidivIziv Error on line %d";
inline constexpr char kOutOfMemory[] = "Out of memory: ";
inline constexpr char kHdrError[] = "HDR error";
inline constexpr char kCrcError[] = "CRC Error";

// Output files (fatal).
inline constexpr char kUnableToOpenOutput[] = "Unable to Open";
inline constexpr char kUnableToWrite[] = "Unable to Write";
inline constexpr char kUnsafeName[] = "Unsafe name refused";
inline constexpr char kPathTooLong[] = "Path too long";

}  // namespace pkgx::text
