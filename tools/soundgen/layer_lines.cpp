/*
 * Matches the line's keyword to one branch, which reads its operands from the Cursor in turn and
 * stores them in the Layer. One Layer can collect the settings of many calls: 'partial' and
 * 'filter' lines add to a list, while the others overwrite their fields. A bad operand throws from
 * the Cursor, so fields set earlier in that line may already have changed. An unknown keyword
 * returns false with no operand consumed, which leaves the line for the caller to handle.
 */
#include "layer_lines.h"

#include <map>
#include <string>

#include "dsp.h"

namespace soundgen {

bool ParseLayerLine(Cursor& c, Layer& layer) {
    const std::string& kw = c.keyword();
    if (kw == "wave") {
        static const std::map<std::string, Wave> kWaves{
            {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square},
            {"saw", Wave::Saw},   {"pulse", Wave::Pulse},       {"noise", Wave::Noise},
            {"dust", Wave::Dust}, {"partials", Wave::Partials}};
        std::string name = c.Word("wave name");
        auto it = kWaves.find(name);
        if (it == kWaves.end()) {
            c.Fail("unknown wave '" + name +
                   "' (sine, triangle, square, saw, pulse, noise, dust, partials)");
        }
        layer.wave = it->second;
        if (c.Accept("duty")) layer.duty = c.Number("duty", 0.01, 0.99);
    } else if (kw == "freq" || kw == "ratio") {
        // 'freq' and 'ratio' share one ramp, so the later line replaces the earlier, and
        // relative_pitch records which kind it holds. Note names work only for 'freq', as in 'freq
        // A4 -> A5 in 0.5'.
        layer.has_pitch = true;
        layer.relative_pitch = kw == "ratio";
        layer.pitch = kw == "freq" ? c.RampOf("frequency", 0.1, 20000, nullptr, true)
                                   : c.RampOf("ratio", 0.001, 64);
    } else if (kw == "detune") {
        layer.detune_cents = c.Number("cents", -2400, 2400);
    } else if (kw == "vibrato") {
        layer.vibrato_rate = c.Number("vibrato rate", 0, 50);
        layer.vibrato_cents = c.Number("vibrato depth in cents", 0, 1200);
        if (c.Accept("delay")) layer.vibrato_delay = c.Number("vibrato delay", 0, 10);
    } else if (kw == "fm" || kw == "ring") {
        bool fm = kw == "fm";
        // One of the two gets a value and the other stays 0. Both ranges start above 0, so a 0
        // marks the choice not made, and storing both clears what an earlier line with the same
        // keyword chose.
        double ratio = 0, freq = 0;
        if (c.Accept("ratio")) {
            ratio = c.Number("modulator ratio", 0.001, 64);
        } else if (c.Accept("freq")) {
            freq = c.Number("modulator frequency", 0.1, 20000);
        } else {
            c.Fail("'" + kw + "' expects 'ratio R' or 'freq HZ'");
        }
        if (fm) {
            layer.fm = true;
            layer.fm_ratio = ratio;
            layer.fm_freq = freq;
            c.Expect("index");
            layer.fm_index = c.RampOf("fm index", 0, 100);
        } else {
            layer.ring = true;
            layer.ring_ratio = ratio;
            layer.ring_freq = freq;
        }
    } else if (kw == "am") {
        c.Expect("rate");
        layer.am_rate = c.RampOf("am rate", 0.01, 5000);
        c.Expect("depth");
        layer.am_depth = c.Number("am depth", 0, 1);
    } else if (kw == "flicker") {
        c.Expect("rate");
        layer.flicker_rate = c.Number("flicker rate", 0.1, 5000);
        c.Expect("depth");
        layer.flicker_depth = c.Number("flicker depth", 0, 1);
    } else if (kw == "density") {
        layer.density = c.RampOf("density", 0.1, kRate);
    } else if (kw == "partial") {
        Partial p;
        p.ratio = c.Number("partial ratio", 0.01, 100);
        p.amp = c.Number("partial amplitude", 0, 10);
        p.t60 = c.Number("partial decay time", 0.001, 30);
        // The partial joins the list once all three numbers have been read, so a failing one adds
        // nothing.
        layer.partials.push_back(p);
    } else if (kw == "filter") {
        static const std::map<std::string, FilterMode> kModes{{"lowpass", FilterMode::Lowpass},
                                                              {"highpass", FilterMode::Highpass},
                                                              {"bandpass", FilterMode::Bandpass},
                                                              {"notch", FilterMode::Notch}};
        std::string name = c.Word("filter type");
        auto it = kModes.find(name);
        if (it == kModes.end())
            c.Fail("unknown filter '" + name + "' (lowpass, highpass, bandpass, notch)");
        Filter filter;
        filter.mode = it->second;
        // A multiple is checked against these limits as written, so '0.5x' is tested as 0.5. 'q'
        // comes after the whole ramp, including its 'lin' or 'exp'.
        filter.cutoff = c.RampOf("cutoff", 0.01, 22050, &filter.relative);
        if (c.Accept("q")) filter.q = c.Number("q", 0.1, 200);
        layer.filters.push_back(filter);
    } else if (kw == "env") {
        if (c.Done()) c.Fail("'env' needs attack, hold, decay, sustain, gate or release values");
        // Stages are pairs of name and value in free order, as in 'attack 5ms release 0.2'. A
        // stage left out keeps its value, and a repeated one takes the last.
        while (!c.Done()) {
            std::string key = c.Word("envelope stage");
            Envelope& e = layer.env;
            if (key == "attack")
                e.attack = c.Number("attack", 0, 30);
            else if (key == "hold")
                e.hold = c.Number("hold", 0, 30);
            else if (key == "decay")
                e.decay = c.Number("decay", 0, 30);
            else if (key == "sustain")
                e.sustain = c.Number("sustain", 0, 1);
            else if (key == "release")
                e.release = c.Number("release", 0, 30);
            else if (key == "gate")
                layer.gate = c.Number("gate time", 0, 600);
            else
                c.Fail("unknown envelope stage '" + key +
                       "' (attack, hold, decay, sustain, gate, release)");
        }
    } else if (kw == "level") {
        layer.level = c.RampOf("level", 0, 10);
    } else if (kw == "drive") {
        layer.drive = c.Number("drive", 0, 100);
    } else if (kw == "gain") {
        layer.gain = c.Number("gain", 0, 100);
    } else if (kw == "start") {
        layer.start = c.Number("start time", 0, 60);
    } else if (kw == "gate") {
        // This is the same field that 'env gate' sets, so the later line wins.
        layer.gate = c.Number("gate time", 0, 600);
    } else if (kw == "seed") {
        // The limits fit a 32-bit int and exclude negatives, which the cast would wrap to huge
        // values.
        layer.seed = static_cast<uint64_t>(c.Integer("seed", 0, 1000000000));
    } else {
        return false;
    }
    // One check serves each branch above: 'gain 2 3' stores 2, then fails on the 3.
    c.Finish();
    return true;
}

}  // namespace soundgen
