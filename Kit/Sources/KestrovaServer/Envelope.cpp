/*
 * Turns a reading into either held data or an exception: only the data case returns normally, so
 * an Envelope that exists came from a reply read as data.
 */
#include "KestrovaServer/Envelope.h"

#include "KestrovaWire/Envelope.h"

Envelope::Envelope(const QByteArray& body, int status) {
  Wire::EnvelopeReading reading = Wire::readEnvelope(std::string_view(body.constData(), std::size_t(body.size())));
  switch (reading.kind) {
  case Wire::EnvelopeReading::Kind::data:
    data_ = std::move(reading.data);
    return;
  case Wire::EnvelopeReading::Kind::error:
    throw ServerError::server(QString::fromStdString(reading.code), QString::fromStdString(reading.message), status);
  case Wire::EnvelopeReading::Kind::bad:
    break;
  }
  throw ServerError::badAnswer(status);
}
