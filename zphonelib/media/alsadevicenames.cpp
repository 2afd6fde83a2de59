/*
 * Adds the usable PCM devices of the sound cards to the PCM entries of the ALSA configuration.
 * Either part counts 0 when ALSA gives it nothing to work with, so a failure looks the same as
 * having no devices. Outside Linux the count is 0.
 */
#include "alsadevicenames.h"

#ifdef __linux__
#include <alsa/asoundlib.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

bool leftOut(const char *plugin)
{
    static const char *const names[] = {"hw", "plughw", "plug", "dsnoop", "tee", "file", "null", "shm",
                                        "cards", "rate_convert"};
    for (const char *name : names) {
        // Whole names are compared, so "plughw" needs an entry beside "hw".
        if (std::strcmp(plugin, name) == 0)
            return true;
    }
    return false;
}

int cardDevices()
{
    int devices = 0;
    snd_pcm_info_t *info = nullptr;
    if (snd_pcm_info_malloc(&info) < 0)
        return 0;
    // -1 asks ALSA for the first card, and it comes back as -1 after the last one.
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        char name[32];
        snprintf(name, sizeof name, "hw:%d", card);
        snd_ctl_t *ctl = nullptr;
        // A card that cannot be opened is skipped, and the others still count.
        if (snd_ctl_open(&ctl, name, 0) < 0)
            continue;
        int device = -1;
        while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
            snd_pcm_info_set_device(info, unsigned(device));
            snd_pcm_info_set_subdevice(info, 0);
            bool usable = false;
            // A device counts once even if it both captures and plays.
            for (snd_pcm_stream_t stream : {SND_PCM_STREAM_CAPTURE, SND_PCM_STREAM_PLAYBACK}) {
                snd_pcm_info_set_stream(info, stream);
                usable = usable || snd_ctl_pcm_info(ctl, info) >= 0;
            }
            if (usable)
                ++devices;
        }
        snd_ctl_close(ctl);
    }
    snd_pcm_info_free(info);
    return devices;
}

int configuredPcms()
{
    // snd_config is the ALSA library's global tree; it is loaded here only if nothing has loaded
    // it yet.
    if (!snd_config && snd_config_update() < 0)
        return 0;
    snd_config_t *pcms = nullptr;
    if (!snd_config || snd_config_search(snd_config, "pcm", &pcms) < 0)
        return 0;
    int count = 0;
    snd_config_iterator_t it, next;
    snd_config_for_each(it, next, pcms)
    {
        const char *id = nullptr;
        if (snd_config_get_id(snd_config_iterator_entry(it), &id) >= 0 && id && !leftOut(id))
            ++count;
    }
    return count;
}

} // namespace

int AlsaDeviceNames::count()
{
    return cardDevices() + configuredPcms();
}

#else

int AlsaDeviceNames::count()
{
    return 0;
}

#endif
