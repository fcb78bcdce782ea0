// The graph's result codes as one-line descriptions, each between tabs.
#include "hearlo/AbstractAudioinClass2.h"

#include <cstdint>

namespace {

// One row of the lookup table. GetErrorCodeText scans the rows from the start and the first row
// with a matching code wins, so a new row only needs adding to the array. Nothing depends on the
// rows being sorted.
struct CodeText {
    // The HRESULT's bits held as unsigned. Failure codes, written 0x8004xxxx with the top bit set,
    // and success codes, written 0x0004xxxx, then compare as plain numbers without sign trouble.
    uint32_t code;
    // The bare description without tabs; GetErrorCodeText puts one tab before and one after when
    // it returns it.
    const char* text;
};

// Described in this program's own words.
constexpr CodeText kCodes[] = {
    {0x0004022D, "Some of the requested stream types are not handled."},
    {0x00040237, "The state change has not finished yet."},
    {0x00040242, "Some of the streams in this file cannot be played."},
    {0x00040245, "The file contains no media data to play."},
    {0x00040246, "The stop position lies past the end of the stream; playing ends at its end."},
    {0x00040250, "Only some of the requested filter connections could be made."},
    {0x00040254, "The video could not be rendered, the audio plays."},
    {0x00040257, "The device will not play until a picture is ready."},
    {0x00040258, "The operation found nothing to do."},
    {0x0004025A, "The data is compressed in the RPZA format, which cannot be decoded."},
    {0x00040260, "The graph is paused and will not play until it runs."},
    {0x00040263, "The data is already in the requested format."},
    {0x00040267, "The stream has been cut short."},
    {0x00040268, "Some of the streams have been dropped from the graph."},
    {0x00040270, "The duration could not be known exactly and is an estimate."},
    {0x80040200, "The media type is not valid."},
    {0x80040201, "The media subtype is not valid."},
    {0x80040202, "This object can only be created as part of another object."},
    {0x80040203, "The enumeration has gone stale because the object changed."},
    {0x80040204, "At least one of the pins is already connected."},
    {0x80040205, "The operation cannot run while the filter is active."},
    {0x80040206, "One of the pins offers no media type."},
    {0x80040207, "The two pins have no media type in common."},
    {0x80040208, "Two pins of the same direction cannot be connected."},
    {0x80040209, "The operation needs a connected pin."},
    {0x8004020A, "No sample buffer allocator has been set."},
    {0x8004020B, "The run-time is unable to bring up the filter."},
    {0x8004020C, "The buffer is too small for the data."},
    {0x8004020D, "The allocator is not committed."},
    {0x8004020E, "The allocator has been decommitted."},
    {0x8004020F, "The allocator has no buffers to hand out."},
    {0x80040210, "The allocator's properties do not fit the buffers asked for."},
    {0x80040211, "The data cannot be handed over in a format both sides accept."},
    {0x80040212, "The filter cannot be started in its present state."},
    {0x80040213, "The sizes of the source and the destination rectangles do not match."},
    {0x80040214, "The filter's properties cannot be set in this state."},
    {0x80040215, "The sample has no time stamp."},
    {0x80040216, "No object with this name or identifier was found."},
    {0x80040217, "No combination of filters connects these pins."},
    {0x80040218, "No combination of filters renders this stream."},
    {0x80040219, "The display mode cannot be changed while the pins are connected."},
    {0x8004021A, "The video mode could not be changed."},
    {0x8004021B, "The file format cannot be recognised."},
    {0x8004021C, "The file holds no media stream of a known kind."},
    {0x8004021D, "The stream ended before the operation finished."},
    {0x8004021E, "No audio output device is available."},
    {0x8004021F, "The time is not valid."},
    {0x80040220, "The file could not be found."},
    {0x80040221, "The operation could not run on the filter's thread."},
    {0x80040222, "The file cannot be read because it is damaged or of an unknown kind."},
    {0x80040223, "The graph has no place for this filter."},
    {0x80040224, "The operation needs the graph to be stopped."},
    {0x80040225, "The operation cannot run while the graph is paused."},
    {0x80040226, "The operation cannot run while the graph is running."},
    {0x80040227, "The filter is in a state in which this call is not allowed."},
    {0x80040228, "The sample's start time lies after its stop time."},
    {0x80040229, "The rectangle given is not valid."},
    {0x8004022A, "The pin cannot be used in this way."},
    {0x8004022B, "The video cannot be shown in this display mode."},
    {0x8004022C, "The video cannot be shown because of a setting of the display."},
    {0x8004022E, "The pin was given a media type it cannot take."},
    {0x8004022F, "No audio compressor could be found for this format."},
    {0x80040230, "The audio decoder for this format is missing."},
    {0x80040231, "The stream is not of a kind that can be rendered."},
    {0x80040232, "A buffer could not be set aside for the stream."},
    {0x80040233, "The media type was given in the wrong format."},
    {0x80040234, "The stream holds no pictures."},
    {0x80040235, "The clock is not valid for this graph."},
    {0x80040236, "The file is too short to hold a stream."},
    {0x80040238, "The graph was stopped while an operation waited."},
    {0x80040239, "The memory asked for cannot be handed out."},
    {0x8004023A, "The filter asked for a sample but none came back."},
    {0x8004023B, "The filter has no sample to hand back."},
    {0x80040240, "The file is not a movie file of a known kind."},
    {0x80040241, "The file's header cannot be read."},
    {0x80040243, "The file's data cannot be read."},
    {0x80040244, "The file's format is not supported."},
    {0x80040247, "The device is already taken by another program."},
    {0x80040248, "No device of this kind is available."},
    {0x80040249, "The operation ran out of time."},
    {0x80040251, "The filter does not handle the time format asked for."},
    {0x80040252, "The stream cannot be positioned."},
    {0x80040253, "The stream does not know where it is."},
    {0x80040255, "The operation cannot run in the present display mode."},
    {0x80040256, "The video port could not be found."},
    {0x80040259, "The data is compressed in the RPZA format, which cannot be decoded."},
    {0x8004025B, "The operation is not supported in this processor mode."},
    {0x8004025C, "The file system reports that the file cannot be written."},
    {0x8004025D, "The filter's registration is damaged."},
    {0x8004025E, "Nothing connects to the pin the operation needs."},
    {0x8004025F, "The filter is not part of a graph."},
    {0x80040261, "No filter could be made for this class."},
    {0x80040262, "The stream's data is not valid."},
    {0x80040264, "The file name is too long or not valid."},
    {0x80040265, "The stream is of a kind no filter handles."},
    {0x80040266, "The stream's clock cannot be used as the graph's clock."},
    {0x80040269, "The graph is already being changed elsewhere."},
    {0x80040271, "The buffer does not hold a whole sample."},
    {0x80040272, "The filter does not take the given property."},
    {0x80040273, "The media type changed while streaming and cannot be taken."},
    {0x80040274, "The sample arrived too late to be rendered."},
    {0x80040275, "The stream cannot be paused."},
    {0x80040276, "A second call was made before the first finished."},
    {0x80040277, "The codec could not be given a format it takes."},
    {0x80040278, "The stream could not be restarted after a change of its format."},
    {0x80040279, "The device could not be reset."},
    {0x8004027A, "The media type is not known to any decoder."},
    {0x8004027B, "The output device has lost its connection."},
    {0x8004028B, "The output is protected and cannot be recorded."},
    {0x8004028E, "The graph cannot be changed while it is being built."},
    {0x80040293, "The graph has been shut down."},
    {0x80040294, "The audio device is being used by another program."},
    {0x80040295, "The audio device was removed."},
};

} // namespace

// Scans kCodes, then tests two codes kept outside the table, then falls back to a German text with
// the value in decimal. Table hits and the registry case come framed by tabs, while "Not
// implemented" and the fallback do not, so a caller that splits on tabs must handle both forms.
// Example: 0x80040207 gives "\tThe two pins have no media type in common.\t".
CString CAbstractAudioinClass2::GetErrorCodeText(HRESULT hr)
{
    // Reinterpreting rather than converting keeps every bit, so the comparison against the
    // unsigned table values is exact.
    const auto code = static_cast<uint32_t>(hr);
    // Linear search over about a hundred rows; it runs only when a text is needed, not per sample.
    for (const CodeText& entry : kCodes)
        if (entry.code == code)
            return CString("\t") + entry.text + "\t";
    // Checked after the table, so a table row added for this code would take precedence and be
    // returned instead.
    if (code == 0x800403F2u)
        return "\tA registry entry is corrupt\t";
    // Returned without the framing tabs the other known codes carry.
    if (code == 0x80004001u)
        return "Not implemented";
    CString text;
    // HRESULT is a signed 32-bit long, so failure codes print as negative numbers: 0x80000001
    // shows as -2147483647.
    text.Format("unbekannter Fehler Nummer: %ld", static_cast<long>(hr));
    return text;
}
