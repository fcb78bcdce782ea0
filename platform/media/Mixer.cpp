// The mixer calls over the audio backend's inputs and default output (see MmSystem.h).
#include "platform/media/MmSystem.h"

#include "platform/base/WindowPost.h"
#include "platform/media/AudioInput.h"
#include "platform/media/MmSystem_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace pellix::media;

// Per-open mixer state: the resolved mixer id, the backend kept so mixerClose can unregister, and
// the watch token, which mixerClose passes to Unwatch only when it is nonzero.
struct pellix_handle_HMIXER {
    UINT id = 0;
    std::shared_ptr<AudioBackend> backend;
    int watch = 0;
};

namespace {

// Caps the number of source lines Sources reports, whatever the number of input ports.
constexpr size_t kMaxPorts = 20;
// A source value of 0xFFFF in the low 16 bits of a line id names the destination line itself
// rather than one of its sources.
constexpr DWORD kDestinationLine = 0xFFFF;

// The destination number used throughout is the index into Model::destinations, so its order
// matters: wave-in first when present, speakers last.
enum class Dest { WaveIn, Speakers };

// What mixer id shows now.
struct Model {
    std::shared_ptr<AudioBackend> backend;
    std::optional<InputDevice> input;
    std::optional<OutputDevice> output;
    std::vector<Dest> destinations;

    // With an input present the result is never empty: ports give up to 20 descriptions, and an
    // input without ports gives the single entry "Microphone". With no input, the list is empty.
    std::vector<std::string> Sources() const
    {
        std::vector<std::string> names;
        if (!input)
            return names;
        for (const auto& port : input->ports) {
            if (names.size() == kMaxPorts)
                break;
            names.push_back(port.description);
        }
        if (names.empty())
            names.push_back("Microphone");
        return names;
    }
};

// Rebuilt from the backend on every call, so ids follow the current device set. Each input is one
// mixer; with two inputs and an output, id 1 gives {WaveIn, Speakers} and id 2 gives nullopt. With
// no inputs, id 0 is a speakers-only mixer when an output exists.
std::optional<Model> ModelOf(UINT id)
{
    Model m;
    m.backend = GetAudioBackend();
    const auto inputs = m.backend->Inputs();
    m.output = m.backend->Output();
    if (id < inputs.size()) {
        m.input = inputs[id];
        m.destinations.push_back(Dest::WaveIn);
    } else if (!(inputs.empty() && id == 0 && m.output)) {
        return std::nullopt;
    }
    if (m.output)
        m.destinations.push_back(Dest::Speakers);
    return m;
}

// Destination in the high 16 bits, source in the low 16 bits: destination 1's own line is 0x1FFFF,
// and source 2 of destination 0 is 0x00002.
DWORD LineId(DWORD destination, DWORD source = kDestinationLine)
{
    return destination << 16 | source;
}
DWORD VolumeId(DWORD line)
{
    return line << 2;
}
DWORD MuxId(DWORD line)
{
    return line << 2 | 1;
}

// Clamps to [0, 1] and scales to the 0..65535 control range; 0.5 gives 0.5 * 65535 = 32767.5,
// which lround rounds up to 32768.
DWORD ToUnsigned(double level)
{
    return static_cast<DWORD>(std::lround(std::clamp(level, 0.0, 1.0) * 65535.0));
}

// The mixer id an object names, or an error.
MMRESULT Resolve(HMIXEROBJ hmxobj, DWORD flags, UINT& id)
{
    // Handle kinds are dereferenced or looked up; the id kinds carry the number in the object
    // value itself.
    switch (flags & MIXER_OBJECTF_TYPEMASK) {
    case MIXER_OBJECTF_HMIXER:
        if (!hmxobj)
            return MMSYSERR_INVALHANDLE;
        id = reinterpret_cast<pellix_handle_HMIXER*>(hmxobj)->id;
        return MMSYSERR_NOERROR;
    case MIXER_OBJECTF_HWAVEIN: {
        // The waveIn device index becomes the mixer id, since ModelOf numbers mixers by input
        // index; a negative index counts as a bad handle.
        const int index = WaveInDeviceIndex(reinterpret_cast<HWAVEIN>(hmxobj));
        if (index < 0)
            return MMSYSERR_INVALHANDLE;
        id = static_cast<UINT>(index);
        return MMSYSERR_NOERROR;
    }
    case MIXER_OBJECTF_MIXER:
    case MIXER_OBJECTF_WAVEIN:
        // The number is not range-checked here; callers reject unknown ids through ModelOf.
        id = static_cast<UINT>(reinterpret_cast<uintptr_t>(hmxobj));
        return MMSYSERR_NOERROR;
    case MIXER_OBJECTF_WAVEOUT:
    case MIXER_OBJECTF_HWAVEOUT:
        id = 0; // every mixer carries the speakers line
        return MMSYSERR_NOERROR;
    default:
        return MMSYSERR_INVALFLAG;
    }
}

// The mixer an object names and what it shows now.
MMRESULT Open(HMIXEROBJ hmxobj, DWORD flags, UINT& id, std::optional<Model>& model)
{
    // Resolution comes first, so a bad handle or flag is reported before the device set is even
    // read.
    if (const MMRESULT rc = Resolve(hmxobj, flags & MIXER_OBJECTF_TYPEMASK, id); rc != MMSYSERR_NOERROR)
        return rc;
    model = ModelOf(id);
    return model ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
}

// Callers must pass a valid destination and either kDestinationLine or a source below
// Sources().size(). The caller's cbStruct and dwUser survive the clear; everything else is
// rewritten.
void FillLine(const Model& m, DWORD destination, DWORD source, MIXERLINEA& line, UINT id)
{
    const DWORD cb = line.cbStruct;
    const DWORD_PTR user = line.dwUser;
    std::memset(&line, 0, sizeof line);
    line.cbStruct = cb;
    line.dwUser = user;
    line.dwDestination = destination;
    // The destination line reports source 0, although its line id keeps 0xFFFF in the low bits.
    line.dwSource = source == kDestinationLine ? 0 : source;
    line.dwLineID = LineId(destination, source);
    line.fdwLine = MIXERLINE_LINEF_ACTIVE;
    line.cChannels = 1;
    line.Target.dwDeviceID = id;
    line.Target.vDriverVersion = 0x0100;
    // The speakers destination has no sources and carries a volume control only.
    if (m.destinations[destination] == Dest::Speakers) {
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
        line.cControls = 1;
        CopyName(line.szShortName, "Speakers");
        CopyName(line.szName, "Speakers");
        line.Target.dwType = MIXERLINE_TARGETTYPE_WAVEOUT;
        CopyName(line.Target.szPname, m.output->description);
        return;
    }
    line.Target.dwType = MIXERLINE_TARGETTYPE_WAVEIN;
    CopyName(line.Target.szPname, m.input->friendlyName);
    if (source == kDestinationLine) {
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
        // The wave-in destination has one connection per source line and two controls: volume and
        // mux.
        line.cConnections = static_cast<DWORD>(m.Sources().size());
        line.cControls = 2;
        CopyName(line.szShortName, "Capture");
        CopyName(line.szName, "Capture");
    } else {
        line.fdwLine |= MIXERLINE_LINEF_SOURCE;
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
        line.cControls = 1;
        // The source index was already checked against Sources(), which is recomputed here from
        // the same model.
        const std::string name = m.Sources()[source];
        CopyName(line.szShortName, name);
        CopyName(line.szName, name);
    }
}

// Splits a line id; false when the mixer has no such line.
bool ParseLine(const Model& m, DWORD lineId, DWORD& destination, DWORD& source)
{
    // For example, 0x00003 splits into destination 0 and source 3. It is valid only if destination
    // 0 is wave-in and there are at least four sources.
    destination = lineId >> 16;
    source = lineId & 0xFFFF;
    if (destination >= m.destinations.size())
        return false;
    if (source == kDestinationLine)
        return true;
    return m.destinations[destination] == Dest::WaveIn && source < m.Sources().size();
}

// Low bits 1 make a mux control; any other value makes a volume control, so callers reject 2 and 3
// first via ParseControl. Callers set cbStruct beforehand, because it is the only field kept.
void FillControl(const Model& m, DWORD controlId, MIXERCONTROLA& control)
{
    const DWORD cb = control.cbStruct;
    std::memset(&control, 0, sizeof control);
    control.cbStruct = cb;
    control.dwControlID = controlId;
    if ((controlId & 3) == 1) {
        control.dwControlType = MIXERCONTROL_CONTROLTYPE_MUX;
        control.fdwControl = MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE;
        // A mux exists only on the wave-in destination, where Sources() has at least one entry, so
        // the maximum item index is at least 0.
        control.cMultipleItems = static_cast<DWORD>(m.Sources().size());
        control.Bounds.dwMaximum = control.cMultipleItems - 1;
        CopyName(control.szShortName, "Mux");
        CopyName(control.szName, "Capture Source");
        return;
    }
    control.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    control.fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
    control.Bounds.dwMinimum = 0;
    // These bounds match the range ToUnsigned produces and mixerSetControlDetails accepts.
    control.Bounds.dwMaximum = 65535;
    control.Metrics.cSteps = 65536;
    CopyName(control.szShortName, "Volume");
    CopyName(control.szName, "Volume");
}

// The controls of a line, in order: its volume, then (wave-in destination) the multiplexer.
std::vector<DWORD> ControlsOf(const Model& m, DWORD destination, DWORD source)
{
    // Volume is always first; ONEBYTYPE returns the first control of the asked type in this order,
    // and ALL writes them in this order.
    const DWORD line = LineId(destination, source);
    std::vector<DWORD> ids{VolumeId(line)};
    if (m.destinations[destination] == Dest::WaveIn && source == kDestinationLine)
        ids.push_back(MuxId(line));
    return ids;
}

bool ParseControl(const Model& m, DWORD controlId, DWORD& destination, DWORD& source)
{
    if ((controlId & 3) > 1 || !ParseLine(m, controlId >> 2, destination, source))
        return false;
    const auto ids = ControlsOf(m, destination, source);
    return std::find(ids.begin(), ids.end(), controlId) != ids.end();
}

// The common start of the control-details calls: checks the block, finds the mixer and the line
// the control belongs to.
MMRESULT ControlOf(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails, std::optional<Model>& model,
                   DWORD& destination)
{
    // The block is checked before the mixer is opened, so a malformed block gives INVALPARAM even
    // for an unknown mixer.
    if (!pmxcd || pmxcd->cbStruct < sizeof(MIXERCONTROLDETAILS) || !pmxcd->paDetails)
        return MMSYSERR_INVALPARAM;
    UINT id = 0;
    if (const MMRESULT rc = Open(hmxobj, fdwDetails, id, model); rc != MMSYSERR_NOERROR)
        return rc;
    DWORD source = 0;
    // The source is dropped because values are kept per destination: a source line's volume acts
    // on the same input volume as its wave-in destination.
    if (!ParseControl(*model, pmxcd->dwControlID, destination, source))
        return MIXERR_INVALCONTROL;
    return MMSYSERR_NOERROR;
}

// The i-th item of a control-details block (items are cbDetails bytes apart).
template <class T> T* DetailAt(LPMIXERCONTROLDETAILS pmxcd, size_t i)
{
    // No bounds check here; each caller first checks cbDetails against sizeof(T) and the item
    // count against what it will write.
    return reinterpret_cast<T*>(static_cast<uint8_t*>(pmxcd->paDetails) + i * pmxcd->cbDetails);
}

} // namespace

// Follows ModelOf's numbering: one mixer per input, or one speakers-only mixer when there are no
// inputs but an output exists.
UINT mixerGetNumDevs()
{
    auto backend = GetAudioBackend();
    const size_t inputs = backend->Inputs().size();
    if (inputs)
        return static_cast<UINT>(inputs);
    return backend->Output() ? 1 : 0;
}

MMRESULT mixerOpen(HMIXER* phmx, UINT uMxId, DWORD_PTR dwCallback, DWORD_PTR, DWORD fdwOpen)
{
    if (!phmx)
        return MMSYSERR_INVALPARAM;
    *phmx = nullptr;
    // A handle does not fit the 32-bit id here: open by mixer or device id (mixerGetID gives the
    // id of a waveIn handle).
    if (fdwOpen & MIXER_OBJECTF_HANDLE)
        return MMSYSERR_INVALFLAG;
    // The mixer number travels through Open as if it were an object value, so the id flag kinds
    // (mixer, waveIn, waveOut) work here.
    UINT id = 0;
    std::optional<Model> model;
    if (const MMRESULT rc = Open(reinterpret_cast<HMIXEROBJ>(static_cast<uintptr_t>(uMxId)), fdwOpen, id, model);
        rc != MMSYSERR_NOERROR)
        return rc;
    // Checked after the device lookup, so an unknown id reports BADDEVICEID before a bad callback
    // type is reported.
    const DWORD callbackType = fdwOpen & CALLBACK_TYPEMASK;
    if (callbackType != CALLBACK_NULL && callbackType != CALLBACK_WINDOW)
        return MMSYSERR_INVALFLAG;
    // The caller owns the handle until mixerClose deletes it.
    auto* handle = new pellix_handle_HMIXER;
    handle->id = id;
    handle->backend = model->backend;
    if (callbackType == CALLBACK_WINDOW && dwCallback) {
        const HWND window = reinterpret_cast<HWND>(dwCallback);
        std::vector<DWORD> controls;
        // The controls to announce are the volume control of each destination line.
        for (DWORD d = 0; d < model->destinations.size(); ++d)
            controls.push_back(VolumeId(LineId(d)));
        // The callback captures the raw handle pointer. On each backend change, one
        // MM_MIXM_CONTROL_CHANGE is posted per captured control, with the handle as wParam and the
        // control id as lParam.
        handle->watch = handle->backend->Watch([window, handle, controls] {
            for (DWORD control : controls)
                pellix::PostToWindow(window, MM_MIXM_CONTROL_CHANGE, reinterpret_cast<WPARAM>(handle),
                                     static_cast<LPARAM>(control));
        });
    }
    *phmx = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER hmx)
{
    if (!hmx)
        return MMSYSERR_INVALHANDLE;
    if (hmx->watch)
        hmx->backend->Unwatch(hmx->watch); // no notice runs after this
    // The handle pointer is dangling after this; any later call with it is invalid.
    delete hmx;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetID(HMIXEROBJ hmxobj, UINT* puMxId, DWORD fdwId)
{
    if (!puMxId)
        return MMSYSERR_INVALPARAM;
    UINT id = 0;
    if (const MMRESULT rc = Resolve(hmxobj, fdwId, id); rc != MMSYSERR_NOERROR)
        return rc;
    // An id that names no current mixer is reported as NODRIVER here, not BADDEVICEID.
    if (!ModelOf(id))
        return MMSYSERR_NODRIVER;
    *puMxId = id;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetDevCapsA(UINT_PTR uMxId, MIXERCAPSA* pmxcaps, UINT cbmxcaps)
{
    if (!pmxcaps || cbmxcaps < sizeof(MIXERCAPSA))
        return MMSYSERR_INVALPARAM;
    auto model = ModelOf(static_cast<UINT>(uMxId));
    if (!model)
        return MMSYSERR_BADDEVICEID;
    std::memset(pmxcaps, 0, sizeof *pmxcaps);
    pmxcaps->vDriverVersion = 0x0100;
    // A mixer without an input is the speakers-only one, where ModelOf guarantees an output, so
    // its description names it.
    CopyName(pmxcaps->szPname, model->input ? model->input->friendlyName : model->output->description);
    pmxcaps->cDestinations = static_cast<DWORD>(model->destinations.size());
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ hmxobj, LPMIXERLINEA pmxl, DWORD fdwInfo)
{
    if (!pmxl || pmxl->cbStruct < sizeof(MIXERLINEA))
        return MMSYSERR_INVALPARAM;
    UINT id = 0;
    std::optional<Model> model;
    if (const MMRESULT rc = Open(hmxobj, fdwInfo, id, model); rc != MMSYSERR_NOERROR)
        return rc;
    // The source defaults to the destination line, so a DESTINATION query fills the destination
    // line itself.
    DWORD destination = 0, source = kDestinationLine;
    switch (fdwInfo & MIXER_GETLINEINFOF_QUERYMASK) {
    case MIXER_GETLINEINFOF_DESTINATION:
        destination = pmxl->dwDestination;
        // An out-of-range destination gives INVALPARAM here, while the other query kinds give
        // INVALLINE.
        if (destination >= model->destinations.size())
            return MMSYSERR_INVALPARAM;
        break;
    case MIXER_GETLINEINFOF_SOURCE:
        destination = pmxl->dwDestination;
        source = pmxl->dwSource;
        // Only the wave-in destination has sources.
        if (destination >= model->destinations.size() || model->destinations[destination] != Dest::WaveIn ||
            source >= model->Sources().size())
            return MIXERR_INVALLINE;
        break;
    case MIXER_GETLINEINFOF_LINEID:
        if (!ParseLine(*model, pmxl->dwLineID, destination, source))
            return MIXERR_INVALLINE;
        break;
    // Picks the first matching destination. With {WaveIn, Speakers}, DST_SPEAKERS gives
    // destination 1, and SRC_MICROPHONE gives source 0 of destination 0.
    case MIXER_GETLINEINFOF_COMPONENTTYPE: {
        const DWORD type = pmxl->dwComponentType;
        bool found = false;
        for (DWORD d = 0; d < model->destinations.size() && !found; ++d) {
            const bool waveIn = model->destinations[d] == Dest::WaveIn;
            if ((type == MIXERLINE_COMPONENTTYPE_DST_WAVEIN && waveIn) ||
                (type == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS && !waveIn)) {
                destination = d;
                found = true;
            } else if (type == MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE && waveIn) {
                destination = d;
                source = 0;
                found = true;
            }
        }
        if (!found)
            return MIXERR_INVALLINE;
        break;
    }
    default:
        return MMSYSERR_INVALFLAG;
    }
    FillLine(*model, destination, source, *pmxl, id);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ hmxobj, LPMIXERLINECONTROLSA pmxlc, DWORD fdwControls)
{
    if (!pmxlc || pmxlc->cbStruct < sizeof(MIXERLINECONTROLSA) || !pmxlc->pamxctrl ||
        pmxlc->cbmxctrl < sizeof(MIXERCONTROLA))
        return MMSYSERR_INVALPARAM;
    UINT id = 0;
    std::optional<Model> model;
    if (const MMRESULT rc = Open(hmxobj, fdwControls, id, model); rc != MMSYSERR_NOERROR)
        return rc;
    DWORD destination = 0, source = 0;
    switch (fdwControls & MIXER_GETLINECONTROLSF_QUERYMASK) {
    case MIXER_GETLINECONTROLSF_ONEBYID:
        if (!ParseControl(*model, pmxlc->dwControlID, destination, source))
            return MIXERR_INVALCONTROL;
        // cbStruct is written before FillControl because FillControl keeps it across its clear.
        pmxlc->pamxctrl->cbStruct = pmxlc->cbmxctrl;
        FillControl(*model, pmxlc->dwControlID, *pmxlc->pamxctrl);
        // The line id is recovered by dropping the two control-selector bits.
        pmxlc->dwLineID = pmxlc->dwControlID >> 2;
        return MMSYSERR_NOERROR;
    case MIXER_GETLINECONTROLSF_ONEBYTYPE: {
        if (!ParseLine(*model, pmxlc->dwLineID, destination, source))
            return MIXERR_INVALLINE;
        for (DWORD control : ControlsOf(*model, destination, source)) {
            // A scratch control is filled only to compare its type; the caller's buffer is written
            // once a match is found.
            MIXERCONTROLA c{};
            FillControl(*model, control, c);
            if (c.dwControlType == pmxlc->dwControlType) {
                pmxlc->pamxctrl->cbStruct = pmxlc->cbmxctrl;
                FillControl(*model, control, *pmxlc->pamxctrl);
                return MMSYSERR_NOERROR;
            }
        }
        return MIXERR_INVALCONTROL;
    }
    case MIXER_GETLINECONTROLSF_ALL: {
        if (!ParseLine(*model, pmxlc->dwLineID, destination, source))
            return MIXERR_INVALLINE;
        const auto controls = ControlsOf(*model, destination, source);
        // The caller must have room for every control of the line. cControls is then rewritten to
        // the number actually filled.
        if (pmxlc->cControls < controls.size())
            return MMSYSERR_INVALPARAM;
        auto* out = reinterpret_cast<uint8_t*>(pmxlc->pamxctrl);
        for (size_t i = 0; i < controls.size(); ++i) {
            // Entries are cbmxctrl bytes apart, which may be larger than MIXERCONTROLA.
            auto* c = reinterpret_cast<MIXERCONTROLA*>(out + i * pmxlc->cbmxctrl);
            c->cbStruct = pmxlc->cbmxctrl;
            FillControl(*model, controls[i], *c);
        }
        pmxlc->cControls = static_cast<DWORD>(controls.size());
        return MMSYSERR_NOERROR;
    }
    default:
        return MMSYSERR_INVALFLAG;
    }
}

MMRESULT mixerGetControlDetailsA(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails)
{
    std::optional<Model> model;
    DWORD destination = 0;
    if (const MMRESULT rc = ControlOf(hmxobj, pmxcd, fdwDetails, model, destination); rc != MMSYSERR_NOERROR)
        return rc;
    const bool mux = (pmxcd->dwControlID & 3) == 1;
    const auto sources = model->Sources();
    if ((fdwDetails & MIXER_GETCONTROLDETAILSF_QUERYMASK) == MIXER_GETCONTROLDETAILSF_LISTTEXT) {
        // List text exists only for the mux. Each item's dwParam1 is the line id of the source it
        // selects.
        if (!mux || pmxcd->cbDetails < sizeof(MIXERCONTROLDETAILS_LISTTEXTA) || pmxcd->cMultipleItems < sources.size())
            return MMSYSERR_INVALPARAM;
        for (size_t i = 0; i < sources.size(); ++i) {
            auto* item = DetailAt<MIXERCONTROLDETAILS_LISTTEXTA>(pmxcd, i);
            item->dwParam1 = LineId(destination, static_cast<DWORD>(i));
            item->dwParam2 = MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
            CopyName(item->szName, sources[i]);
        }
        return MMSYSERR_NOERROR;
    }
    if (mux) {
        if (pmxcd->cbDetails < sizeof(MIXERCONTROLDETAILS_BOOLEAN) || pmxcd->cMultipleItems < sources.size())
            return MMSYSERR_INVALPARAM;
        for (size_t i = 0; i < sources.size(); ++i) {
            // With no ports, the single "Microphone" item reads as selected. Otherwise item i is
            // selected when its port is the active one; i stays below ports.size() because Sources
            // is built from the ports.
            const bool active = model->input->ports.empty() || model->input->ports[i].name == model->input->activePort;
            DetailAt<MIXERCONTROLDETAILS_BOOLEAN>(pmxcd, i)->fValue = active ? 1 : 0;
        }
        return MMSYSERR_NOERROR;
    }
    if (pmxcd->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED))
        return MMSYSERR_INVALPARAM;
    // Source-line volume controls read the input's volume, the same value as the wave-in
    // destination's volume.
    const double level = model->destinations[destination] == Dest::Speakers ? model->output->volume : model->input->volume;
    // The line is mono, so every requested channel, and at least one, gets the same level.
    const DWORD channels = std::max<DWORD>(pmxcd->cChannels, 1);
    for (DWORD c = 0; c < channels; ++c)
        DetailAt<MIXERCONTROLDETAILS_UNSIGNED>(pmxcd, c)->dwValue = ToUnsigned(level);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails)
{
    std::optional<Model> model;
    DWORD destination = 0;
    if (const MMRESULT rc = ControlOf(hmxobj, pmxcd, fdwDetails, model, destination); rc != MMSYSERR_NOERROR)
        return rc;
    if ((pmxcd->dwControlID & 3) == 1) {
        const auto sources = model->Sources();
        if (pmxcd->cbDetails < sizeof(MIXERCONTROLDETAILS_BOOLEAN) || pmxcd->cMultipleItems < sources.size())
            return MMSYSERR_INVALPARAM;
        // The first set item chooses the port, and later items are ignored. The bound on ports
        // means an input without ports accepts the call and changes nothing.
        for (size_t i = 0; i < sources.size() && i < model->input->ports.size(); ++i)
            if (DetailAt<MIXERCONTROLDETAILS_BOOLEAN>(pmxcd, i)->fValue)
                return model->backend->SetInputPort(model->input->name, model->input->ports[i].name) ? MMSYSERR_NOERROR
                                                                                                    : MMSYSERR_ERROR;
        return MMSYSERR_NOERROR;
    }
    if (pmxcd->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED))
        return MMSYSERR_INVALPARAM;
    // Only the first item is read, since the line is mono.
    const DWORD value = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(pmxcd->paDetails)->dwValue;
    // For example, 32768 gives 32768 / 65535, about 0.50002, which ToUnsigned reads back as 32768.
    const double level = std::min<DWORD>(value, 65535) / 65535.0; // beyond the bounds: clamped
    // As on the read side, a source line's volume writes the input's volume.
    const bool ok = model->destinations[destination] == Dest::Speakers
                        ? model->backend->SetOutputVolume(level)
                        : model->backend->SetInputVolume(model->input->name, level);
    return ok ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}
