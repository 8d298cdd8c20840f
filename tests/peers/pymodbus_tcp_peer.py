#!/usr/bin/python3
"""A Modbus TCP server built on pymodbus (Debian's python3-pymodbus), the second independent
peer of the client tests. Listens on 127.0.0.1 at a port the system picks, prints that port on
stdout and serves until its stdin closes. The images start with the patterns of
tests/comm/PeerPatterns.h; zero_mode keeps protocol address 0 at element 0."""
import asyncio
import logging
import sys

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.server.async_io import ModbusTcpServer

BITS = 8192
REGISTERS = 2048


def slave_context():
    return ModbusSlaveContext(
        co=ModbusSequentialDataBlock(0, [int(i % 3 == 0) for i in range(BITS)]),
        di=ModbusSequentialDataBlock(0, [int(i % 5 == 1) for i in range(BITS)]),
        hr=ModbusSequentialDataBlock(0, [(i * 7 + 3) & 0xFFFF for i in range(REGISTERS)]),
        ir=ModbusSequentialDataBlock(0, [0x8000 | i for i in range(REGISTERS)]),
        zero_mode=True,
    )


def context():
    return ModbusServerContext(slaves=slave_context(), single=True)


async def wait_for_stdin_close(loop):
    closed = loop.create_future()

    def on_stdin():
        if not sys.stdin.buffer.read1(64):
            loop.remove_reader(sys.stdin.fileno())
            if not closed.done():
                closed.set_result(True)

    loop.add_reader(sys.stdin.fileno(), on_stdin)
    await closed


async def main():
    logging.disable(logging.CRITICAL)
    loop = asyncio.get_running_loop()
    server = ModbusTcpServer(context(), address=("127.0.0.1", 0), loop=loop)
    task = asyncio.create_task(server.serve_forever())
    await server.serving
    port = server.server.sockets[0].getsockname()[1]
    print(port, flush=True)
    await wait_for_stdin_close(loop)
    await server.server_close()
    task.cancel()


if __name__ == "__main__":
    asyncio.run(main())
