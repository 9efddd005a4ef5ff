#pragma once
// The real transport of a model for tests against the simulated camera. Tests that wait for a time-out
// pass a short one; the rest keep the transport's own, so that a loaded machine does not fail them.
#include <cstring>
#include <memory>
#include <vector>

#include "device_d3k.h"
#include "device_d3kx.h"
#include "device_guids.h"

inline void setTransferTimeout(AbstDevice& transport, DWORD timeoutMs) {
  if (auto* d3kx = dynamic_cast<CDeviceD3kx*>(&transport)) d3kx->SetTimeout(timeoutMs);
  if (auto* single = dynamic_cast<CSingleHandleDevice*>(&transport)) single->SetTimeout(timeoutMs);
}

inline std::unique_ptr<AbstDevice> makeDriverTransport(WORD model, DWORD timeoutMs) {
  std::unique_ptr<AbstDevice> transport;
  if (model == 2) {
    transport = std::make_unique<CDeviceD3kx>();
  } else {
    transport = std::make_unique<CDeviceD3k>();
  }
  setTransferTimeout(*transport, timeoutMs);
  return transport;
}

// A 32-byte command packet.
inline std::vector<BYTE> packet(DWORD command, DWORD argument) {
  std::vector<BYTE> bytes(32, 0);
  bytes[4] = 24;
  std::memcpy(&bytes[8], &command, 4);
  std::memcpy(&bytes[12], &argument, 4);
  return bytes;
}

// One camera of a model with its record and the model's transport.
struct Rig {
  explicit Rig(WORD model, DWORD timeoutMs = AbstDevice::kTransferTimeoutMs) : record(model) {
    record.SetInterfaceGuid(*ModelInterfaceGuid(model));
    transport = makeDriverTransport(model, timeoutMs);
  }
  // A command on channel 0; the reply's byte count (0 on failure).
  int command(DWORD code, DWORD argument, std::vector<BYTE>* reply = nullptr) {
    auto request = packet(code, argument);
    if (transport->Write(0, &record, request.data(), 32) != 32) return -1;
    std::vector<BYTE> buffer(32);
    const int n = transport->Read(0, &record, buffer.data(), 32);
    if (reply) *reply = buffer;
    return n;
  }
  CDeviceInfo record;
  std::unique_ptr<AbstDevice> transport;
};

