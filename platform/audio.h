// Sounds and channels.
//
// A sound is an Ogg Vorbis file decoded once, at load, into 16-bit samples.
// A channel plays one sound at a time; playing a sound on it starts that
// sound from its beginning in place of whatever the channel played. The
// mixer runs off the game thread; the game thread only starts sounds and asks
// whether a channel is still playing. When no sound output can be opened,
// sounds still load, playing does nothing and no channel is ever playing.
#pragma once

#include <memory>
#include <string>

namespace pf {

class TSound;
class TChannel;
using SoundRef = std::shared_ptr<TSound>;
using ChannelRef = std::shared_ptr<TChannel>;

// Loads and decodes a sound file; flags 0 plays it once. The first sound
// operation opens the sound output. Empty on failure (LastError() names the
// file and the cause).
SoundRef LoadSound(const std::string& path, int flags = 0);
// A new idle channel.
ChannelRef AllocChannel();
// Starts `sound` from its beginning on `channel`, replacing what it played.
// The channel reports playing from the moment this returns.
void PlaySound(const SoundRef& sound, const ChannelRef& channel);
// True from PlaySound until the sound's last sample has been mixed.
bool ChannelPlaying(const ChannelRef& channel);

}  // namespace pf
