#!/usr/bin/python3
"""Modbus RTU servers built on pymodbus (Debian's python3-pymodbus), the second independent peer
of the RTU client tests, with the RTU framer given explicitly (pymodbus's serial default is
ASCII).
  pymodbus_rtu_peer.py serial DEVICE SLAVE[,SLAVE...]  serves those slaves on a serial device at
                                                         9600 baud, 8N1, and prints "ready";
  pymodbus_rtu_peer.py tcp SLAVE[,SLAVE...]             serves RTU frames over TCP on 127.0.0.1
                                                         at a port the system picks, and prints it.
Each slave has images of its own, starting with the patterns of tests/comm/PeerPatterns.h;
requests to other slaves stay unanswered, each reported as a line "ignored SLAVE" on stdout.
Serves until its stdin closes."""
import asyncio
import logging
import sys

from pymodbus.datastore import ModbusServerContext
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server.async_io import ModbusSerialServer, ModbusTcpServer

from pymodbus_tcp_peer import slave_context, wait_for_stdin_close


class RtuFramer(ModbusRtuFramer):
    """Reports the requests to other slaves it drops: pymodbus drops what it holds with them, so
    a test sends its next request once this line has come."""

    def _validate_unit_id(self, units, single):
        valid = super()._validate_unit_id(units, single)
        if not valid:
            print("ignored", self._header["uid"], flush=True)
        return valid


def context(slaves):
    return ModbusServerContext(slaves={s: slave_context() for s in slaves}, single=False)


async def main():
    logging.disable(logging.CRITICAL)
    loop = asyncio.get_running_loop()
    mode = sys.argv[1]
    if mode == "serial":
        slaves = [int(s) for s in sys.argv[3].split(",")]
        server = ModbusSerialServer(context(slaves), framer=RtuFramer, port=sys.argv[2],
                                    baudrate=9600, bytesize=8, parity="N", stopbits=1)
        await server.start()
        print("ready", flush=True)
        await wait_for_stdin_close(loop)
        await server.shutdown()
        return
    slaves = [int(s) for s in sys.argv[2].split(",")]
    server = ModbusTcpServer(context(slaves), framer=RtuFramer, address=("127.0.0.1", 0),
                             loop=loop)
    task = asyncio.create_task(server.serve_forever())
    await server.serving
    print(server.server.sockets[0].getsockname()[1], flush=True)
    await wait_for_stdin_close(loop)
    await server.server_close()
    task.cancel()


if __name__ == "__main__":
    asyncio.run(main())
