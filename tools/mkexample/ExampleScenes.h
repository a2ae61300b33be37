// The scenes of the example project: short animated movies written with the
// project's own SWF writer. Each plays once (about ten seconds) and then
// rests on its last frame, where the show moves on to the next one.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace example {

struct Scene
{
    QString file;    // "StarryNight.swf"
    QString caption; // shown over the movie by the saver
    QByteArray movie;
};

QList<Scene> scenes();

} // namespace example
